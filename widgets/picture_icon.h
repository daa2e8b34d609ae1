// An icon drawn from one small picture, enlarged pixel by pixel to the sizes it offers.
#pragma once

#include <QIcon>
#include <QImage>
#include <initializer_list>

namespace platform {

// The icon keeps only the picture and makes each size when it is asked for: an icon of
// stored pictures would hold a copy of every size for as long as a window shows it, though
// the window system takes them once. A size between two offered ones is the larger one
// made smaller smoothly; every mode and state shows the same picture.
QIcon PictureIcon(const QImage& picture, std::initializer_list<int> sizes);

}  // namespace platform
