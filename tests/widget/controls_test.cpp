// The labels' captions and the edit boxes' texts as the handlers write them.
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <string>

#include "platform/widgets/edit.h"
#include "platform/widgets/label.h"
#include "window_fixture.h"

namespace {

// The label has no parent and is never shown; grab() renders it at its current size, so the
// image's dimensions also tell how the label sized itself to the caption.
QImage Drawn(const QString& caption) {
  platform::Label label;
  label.SetCaption(caption);
  return label.grab().toImage();
}

// The text drawn as it is, "&" and all, on the label's background.
QImage DrawnPlain(const QString& text) {
  // Without Qt::TextShowMnemonic in the flags, drawText draws "&" as an ordinary character, which
  // makes this a reference independent of the label's own accelerator handling.
  constexpr int kPlain = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
  platform::Label label;
  // The image is exactly as large as the measured text, so comparing it with Drawn checks size as
  // well as pixels. QImage comparison also needs equal formats, hence the conversions to RGB32 in
  // the tests.
  QImage image(QFontMetrics(label.font()).size(kPlain, text), QImage::Format_RGB32);
  image.fill(label.palette().color(QPalette::Window));
  QPainter painter(&image);
  painter.setFont(label.font());
  painter.setPen(label.palette().color(QPalette::WindowText));
  painter.drawText(image.rect(), kPlain, text);
  return image;
}

// Counts a pixel as ink when its lightness is below 128, which presumes dark text on a light
// background. An image with no pixels has no ink.
bool HasInk(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).lightness() < 128) return true;
  return false;
}

}  // namespace

TEST(LabelCaption, FollowsTheAcceleratorRule) {
  EXPECT_FALSE(HasInk(Drawn(QStringLiteral("&")))) << "a single & draws nothing";
  EXPECT_EQ(Drawn(QStringLiteral("&&")).convertToFormat(QImage::Format_RGB32), DrawnPlain(QStringLiteral("&")));
  EXPECT_EQ(Drawn(QStringLiteral("a&&b")).convertToFormat(QImage::Format_RGB32), DrawnPlain(QStringLiteral("a&b")));
  // "&b" draws "b" underlined: the same size as "b", with more ink.
  const QImage underlined = Drawn(QStringLiteral("&b")).convertToFormat(QImage::Format_RGB32);
  const QImage plain = DrawnPlain(QStringLiteral("b"));
  EXPECT_EQ(underlined.size(), plain.size());
  EXPECT_NE(underlined, plain);
  // Markup must come out as literal characters, not as a bold "x".
  EXPECT_EQ(Drawn(QStringLiteral("<b>x</b>")).convertToFormat(QImage::Format_RGB32), DrawnPlain(QStringLiteral("<b>x</b>")));
}

TEST_F(WindowTest, LabelsGrowToTheRightWithTheirCaption) {
  auto* label3 = Control<platform::Label>("Label3");
  auto* label4 = Control<platform::Label>("Label4");
  // A copy taken before the caption changes, because the label resizes itself as soon as it gets a
  // new one.
  const QRect before = label4->geometry();
  window.SetCaption(LabelId::Label4, "NOT run GORVA.");
  EXPECT_EQ(label4->pos(), before.topLeft());
  EXPECT_EQ(label4->width(), QFontMetrics(label4->font()).horizontalAdvance(QStringLiteral("NOT run GORVA.")));
  EXPECT_GT(label4->width(), before.width());
  EXPECT_EQ(label4->height(), before.height());

  // A caption that draws nothing must still leave the label with a height.
  window.SetCaption(LabelId::Label3, "&");
  EXPECT_EQ(label3->pos(), QPoint(219, 9));
  EXPECT_FALSE(HasInk(label3->grab().toImage())) << "the label shows no character";
  EXPECT_GT(label3->height(), 0);
}

// QLineEdit::setText moves the cursor to the end and drops the selection even for an equal text.
// The cursor staying at 1 and the selection "0." surviving show that SetText skips such a write;
// the last step shows that a different text still gets through.
TEST_F(WindowTest, WritingTheSameTextChangesNothing) {
  auto* edit2 = Control<QLineEdit>("Edit2");
  edit2->setCursorPosition(1);
  window.SetText(EditId::Edit2, "0.0");
  EXPECT_EQ(edit2->cursorPosition(), 1);
  edit2->setSelection(0, 2);
  window.SetText(EditId::Edit2, "0.0");
  EXPECT_EQ(edit2->selectedText(), QStringLiteral("0."));
  window.SetText(EditId::Edit2, "1.5");
  EXPECT_EQ(edit2->text(), QStringLiteral("1.5"));
}

TEST_F(WindowTest, TextsKeepEveryByteAndAnyLength) {
  // Bytes 1 to 255, with zero left out. The upper half is not valid UTF-8 in this order, so a
  // UTF-8 conversion on the way in or out would not give the same bytes back.
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  window.SetText(EditId::Edit4, all);
  EXPECT_EQ(window.Text(EditId::Edit4), all);
  // Longer than QLineEdit's default limit of 32767 characters, which would cut the text off.
  const std::string long_text(40000, '7');
  window.SetText(EditId::Edit3, long_text);
  EXPECT_EQ(window.Text(EditId::Edit3), long_text);
}
