// SPDX-License-Identifier: MIT
#include "window/qt/form1_glyphs.h"

#include <initializer_list>

#include "widgets/picture_icon.h"

// static const char* tarvik[]: the icon's picture, 32 by 32 in 7 colours.
#include "data/icons/tarvik.xpm"

namespace form1 {

namespace {

// The standard 16-colour palette, in the order of its indexes.
const QList<QRgb>& Standard16() {
  static const QList<QRgb> colours = {
      qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
      qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
      qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
      qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  return colours;
}

constexpr uint kBlack = 0;
constexpr uint kSilver = 7;

// Rows first_row..last_row are black from first_col to last_col.
struct BlackRun {
  int first_row, last_row, first_col, last_col;
};

QImage Picture(int width, int height, std::initializer_list<BlackRun> runs) {
  QImage image(width, height, QImage::Format_Indexed8);
  image.setColorTable(Standard16());
  image.fill(kSilver);
  for (const BlackRun& run : runs)
    for (int y = run.first_row; y <= run.last_row; ++y)
      for (int x = run.first_col; x <= run.last_col; ++x) image.setPixel(x, y, kBlack);
  return image;
}

}  // namespace

QImage CommaGlyph() {
  return Picture(22, 27,
                 {{3, 11, 6, 14},
                  {12, 16, 10, 14},
                  {17, 18, 10, 13},
                  {19, 19, 9, 13},
                  {20, 20, 9, 12},
                  {21, 21, 8, 12},
                  {22, 22, 7, 11},
                  {23, 23, 6, 10},
                  {24, 24, 7, 9},
                  {25, 25, 8, 8}});
}

QImage PointGlyph() { return Picture(24, 24, {{4, 12, 8, 16}}); }

QPainterPath CommaInk() {
  // Corners of pixels: the square covers columns 6-14 of rows 3-11, the tail hangs from
  // columns 10-14 below it and curves down to the left, to the single pixel of row 25.
  QPainterPath ink;
  ink.moveTo(6, 3);
  ink.lineTo(15, 3);
  ink.lineTo(15, 17);
  ink.cubicTo(15, 20, 11.5, 24, 9, 26);  // the outer edge of the tail, to its tip
  ink.lineTo(8, 26);
  ink.cubicTo(7, 25.5, 6, 24.5, 6, 23.5);  // round the tip
  ink.cubicTo(7.5, 22, 9.5, 20, 10, 18);   // the inner edge, back up
  ink.lineTo(10, 12);
  ink.lineTo(6, 12);
  ink.closeSubpath();
  return ink;
}

QPainterPath PointInk() {
  QPainterPath ink;
  ink.addRect(8, 4, 9, 9);
  return ink;
}

QIcon ApplicationIcon() {
  // Made from the picture compiled in rather than read from PNG files: decoding PNG would
  // bring libpng's code into memory at every start for these three pictures alone.
  QImage picture(tarvik);
  // The installed PNGs, made from the same picture, are opaque: black where it is
  // transparent. The window manager gets the same pictures as the desktop shows.
  for (int i = 0; i < picture.colorCount(); ++i)
    if (qAlpha(picture.color(i)) == 0) picture.setColor(i, qRgb(0, 0, 0));
  return widgets::PictureIcon(picture, {32, 64, 128});
}

}  // namespace form1
