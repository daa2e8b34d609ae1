// SPDX-License-Identifier: MIT
// The labels' captions and the edit boxes' texts as the handlers write them, and the edge
// of every box: one line, and no more than the bound, whichever road the text takes.
#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <memory>
#include <string>
#include <string_view>

#include "base/edit_limit.h"
#include "support/dec_symbol_guard.h"
#include "widgets/edit.h"
#include "widgets/label.h"
#include "window_fixture.h"

using namespace std::string_literals;

namespace {

QImage Drawn(const QString& caption) {
  widgets::Label label;
  label.SetCaption(caption);
  return label.grab().toImage();
}

// The text drawn as it is, "&" and all, on the label's background.
QImage DrawnPlain(const QString& text) {
  constexpr int kPlain = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
  widgets::Label label;
  QImage image(QFontMetrics(label.font()).size(kPlain, text), QImage::Format_RGB32);
  image.fill(label.palette().color(QPalette::Window));
  QPainter painter(&image);
  painter.setFont(label.font());
  painter.setPen(label.palette().color(QPalette::WindowText));
  painter.drawText(image.rect(), kPlain, text);
  return image;
}

bool HasInk(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).lightness() < 128) return true;
  return false;
}

}  // namespace

TEST(LabelCaption, FollowsTheAcceleratorRule) {
  EXPECT_FALSE(HasInk(Drawn(QStringLiteral("&")))) << "a single & draws nothing";
  EXPECT_EQ(Drawn(QStringLiteral("&&")).convertToFormat(QImage::Format_RGB32),
            DrawnPlain(QStringLiteral("&")));
  EXPECT_EQ(Drawn(QStringLiteral("a&&b")).convertToFormat(QImage::Format_RGB32),
            DrawnPlain(QStringLiteral("a&b")));
  // "&b" draws "b" underlined: the same size as "b", with more ink.
  const QImage underlined = Drawn(QStringLiteral("&b")).convertToFormat(QImage::Format_RGB32);
  const QImage plain = DrawnPlain(QStringLiteral("b"));
  EXPECT_EQ(underlined.size(), plain.size());
  EXPECT_NE(underlined, plain);
  EXPECT_EQ(Drawn(QStringLiteral("<b>x</b>")).convertToFormat(QImage::Format_RGB32),
            DrawnPlain(QStringLiteral("<b>x</b>")));
}

TEST_F(WindowTest, LabelsGrowToTheRightWithTheirCaption) {
  auto* label3 = Control<widgets::Label>("Label3");
  auto* label4 = Control<widgets::Label>("Label4");
  const QRect before = label4->geometry();
  window.Ops().SetCaption(LabelId::Label4, "NOT run GORVA.");
  EXPECT_EQ(label4->pos(), before.topLeft());
  EXPECT_EQ(label4->width(),
            QFontMetrics(label4->font()).horizontalAdvance(QStringLiteral("NOT run GORVA.")));
  EXPECT_GT(label4->width(), before.width());
  EXPECT_EQ(label4->height(), before.height());

  window.Ops().SetCaption(LabelId::Label3, "&");
  EXPECT_EQ(label3->pos(), QPoint(219, 9));
  EXPECT_FALSE(HasInk(label3->grab().toImage())) << "the label shows no character";
  EXPECT_GT(label3->height(), 0);
}

TEST_F(WindowTest, WritingTheSameTextChangesNothing) {
  auto* edit2 = Control<QLineEdit>("Edit2");
  edit2->setCursorPosition(1);
  window.Ops().SetText(EditId::Edit2, "0.0");
  EXPECT_EQ(edit2->cursorPosition(), 1);
  edit2->setSelection(0, 2);
  window.Ops().SetText(EditId::Edit2, "0.0");
  EXPECT_EQ(edit2->selectedText(), QStringLiteral("0."));
  window.Ops().SetText(EditId::Edit2, "1.5");
  EXPECT_EQ(edit2->text(), QStringLiteral("1.5"));
}

TEST_F(WindowTest, TextsKeepEveryByteButLineBreaksAndNulUpToTheBound) {
  std::string all;  // every byte that a single-line box can hold
  for (int c = 1; c < 256; ++c)
    if (c != '\r' && c != '\n') all.push_back(static_cast<char>(c));
  for (const EditId box : {EditId::Edit1, EditId::Edit4, EditId::Edit5}) {
    // The entry leaves room for the blank that Save adds to each field.
    const std::string bound(box == EditId::Edit1 ? base::kEntryMaxLength : base::kEditMaxLength, '7');
    const struct {
      const char* what;
      std::string text, held;
    } cases[] = {
        {"every other byte", all, all}, {"a line break", "12.5\r\n; x", "12.5"},
        {"a lone LF", "1\n2", "1"},     {"a NUL", "1,5"s + '\0' + "9", "1,5"},
        {"the bound", bound, bound},    {"over the bound", bound + "89", bound},
    };
    for (const auto& c : cases) {
      window.Ops().SetText(box, c.text);
      EXPECT_EQ(window.Ops().Text(box), c.held) << c.what << " in box " << static_cast<int>(box) + 1;
    }
  }
}

namespace {

// The roads by which text enters a box besides typing and the program's own writes.
enum class Road { ContextMenu, PasteKey, Drop };

void PasteBy(Road road, QLineEdit* box, const QString& text) {
  switch (road) {
    case Road::ContextMenu: {
      QGuiApplication::clipboard()->setText(text);
      std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
      QAction* paste = nullptr;
      for (QAction* action : menu->actions())
        if (action->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Paste"))) paste = action;
      ASSERT_NE(paste, nullptr);
      paste->trigger();
      break;
    }
    case Road::PasteKey:  // Shift+Insert: no typed character, so the key filter lets it by
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
      break;
    case Road::Drop: {
      DropText(box, box->rect().center(), text);
      break;
    }
  }
}

}  // namespace

TEST_F(WindowTest, PastedAndDroppedTextIsCutAtItsFirstLineBreakAndAtTheBound) {
  // With the point in force, Edit1's key filter admits every text here.
  DecSymbolGuard symbol('.');
  ShowAndActivate();
  const QString over(static_cast<int>(base::kEditMaxLength) + 100, QLatin1Char('9'));
  const struct {
    const char* what;
    QString pasted, inserted;  // into a box holding "ab"
    bool up_to_bound = false;  // instead: as much as the box's bound leaves room for
  } cases[] = {
      {"CR LF", QStringLiteral("12.5\r\n; x\r\n9 , 8"), QStringLiteral("12.5")},
      {"a lone CR", QStringLiteral("1\r2"), QStringLiteral("1")},
      {"a NUL", QStringLiteral("7") + QChar(0) + QStringLiteral("8"), QStringLiteral("7")},
      {"a line break first", QStringLiteral("\n5"), QString()},
      {"over the bound", over, QString(), true},
  };
  for (const char* name : {"Edit1", "Edit2", "Edit5"}) {
    auto* box = Control<QLineEdit>(name);
    const auto bound =
        static_cast<int>(std::string_view(name) == "Edit1" ? base::kEntryMaxLength : base::kEditMaxLength);
    box->setFocus();
    for (const Road road : {Road::ContextMenu, Road::PasteKey, Road::Drop}) {
      for (const auto& c : cases) {
        box->setText(QStringLiteral("ab"));
        box->setCursorPosition(1);  // a paste goes in at the caret, a drop where it falls
        const int at = road == Road::Drop ? box->cursorPositionAt(box->rect().center()) : 1;
        PasteBy(road, box, c.pasted);
        const QString inserted = c.up_to_bound ? over.left(bound - 2) : c.inserted;
        EXPECT_EQ(box->text(), QStringLiteral("ab").insert(at, inserted))
            << name << ", road " << static_cast<int>(road) << ": " << c.what;
      }
    }
  }
  EXPECT_EQ(beeps, 0);
}
