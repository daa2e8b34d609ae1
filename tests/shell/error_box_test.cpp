// SPDX-License-Identifier: MIT
// The error box that shows an error escaping a handler, and the guard around handlers.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "desktop_settings/settings_watch.h"
#include "shell/application.h"
#include "shell/window_room.h"
#include "support/box_watch.h"
#include "text/qtext.h"

using shell::Application;

namespace {

// Drives the message box that reports errors, and checks what it says, where it opens and what
// closes it. Each box test sets up a BoxWatch before it reports the error, because the reporting
// call does not return until the box is closed. A callback given to the watch works on the box
// while it is open, and the fields the watch fills are checked afterwards. The guard tests throw
// inside a handler passed to Guard and expect the same box. The placement arithmetic is tested by
// itself, without a window.
QWidget* FocusOrBox(QMessageBox& box) {
  QWidget* focus = box.focusWidget();
  return focus != nullptr ? focus : &box;
}

}  // namespace

TEST(ErrorBox, ShowsTheMessageUnderTheApplicationTitle) {
  BoxWatch watch;
  Application->ReportError(base::EConvertError("'1,5x' is not a valid floating point value"));
  ASSERT_TRUE(watch.seen);
  EXPECT_EQ(watch.caption, "Tarvik Demo Program");
  EXPECT_EQ(watch.text, "'1,5x' is not a valid floating point value.");
  EXPECT_EQ(watch.icon, QMessageBox::Critical);
  EXPECT_TRUE(watch.only_ok);
  EXPECT_EQ(watch.modality, Qt::ApplicationModal);
}

// The rule looks at the last byte alone: above '.' (0x2E) a period is added, at or below it none.
// So '/' (0x2F) just gets one, while '-' (0x2D), ',' (0x2C), ')' (0x29), '!' (0x21), a blank and a
// line feed do not. The byte 0xE9 is 233 unsigned but -23 as a signed char, which would lose its
// period. An empty message has no last byte and stays empty.
TEST(ErrorBox, AppendsAPeriodOnlyAfterACharacterAboveThePoint) {
  struct Case {
    std::string message;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"Stream write error", "Stream write error."},
      {"Cannot open file 5", "Cannot open file 5."},
      {"Really?", "Really?."},
      {"Ends in a slash/", "Ends in a slash/."},
      {"caf\xE9", "caf\xE9."},  // above "." only when compared unsigned
      {"Already a sentence.", "Already a sentence."},
      {"Floating point overflow!", "Floating point overflow!"},
      {"(in brackets)", "(in brackets)"},
      {"trailing blank ", "trailing blank "},
      {"minus -", "minus -"},
      {"comma,", "comma,"},
      {"two lines\n", "two lines\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("message: \"" + c.message + "\"");
    // A new watch for each case, so that its fields cannot hold what an earlier box left.
    BoxWatch watch;
    Application->ReportError(base::Exception(c.message));
    ASSERT_TRUE(watch.seen);
    // Messages are Windows-1252 bytes and the box holds Unicode, so the expected text is decoded
    // first: 0xE9 becomes U+00E9.
    EXPECT_EQ(watch.text, text::QStringFromCp1252(c.shown));
  }
}

TEST(ErrorBox, ShowsMarkupAsTheCharactersTyped) {
  int literal_width = 0;
  int label_width = 0;
  BoxWatch watch([&](QMessageBox& box) {
    for (QLabel* label : box.findChildren<QLabel*>()) {
      // The box has other labels, such as the one for its icon; the message is found by its
      // markup.
      if (!label->text().contains(QStringLiteral("<b>"))) continue;
      // Measured in the label's own font with the tags counted as plain characters, which is the
      // least width the label needs when it shows them.
      literal_width = QFontMetrics(label->font()).horizontalAdvance(label->text());
      label_width = label->sizeHint().width();
    }
    return true;
  });
  Application->ReportError(base::EConvertError("'<b>1</b>' is not a valid floating point value"));
  ASSERT_TRUE(watch.seen);
  // The text property holds the tags whichever way the label draws them, so this alone does not
  // prove the point; the widths below do.
  EXPECT_EQ(watch.text, "'<b>1</b>' is not a valid floating point value.");
  // Rendered as rich text, the label would be only as wide as "'1' is not ...".
  ASSERT_GT(literal_width, 0);
  EXPECT_GE(label_width, literal_width);
}

TEST(ErrorBox, CtrlCCopiesCaptionTextAndButtonInTheWindowsLayout) {
  // Text left by an earlier copy must not be able to satisfy the comparison below.
  QGuiApplication::clipboard()->clear();
  BoxWatch watch([](QMessageBox& box) {
    QTest::keyClick(FocusOrBox(box), Qt::Key_C, Qt::ControlModifier);
    return true;
  });
  Application->ReportError(base::EWriteError("Stream write error"));
  ASSERT_TRUE(watch.seen);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            "---------------------------\n"
            "Tarvik Demo Program\n"
            "---------------------------\n"
            "Stream write error.\n"
            "---------------------------\n"
            "OK\n"
            "---------------------------\n");
}

// A message far larger than the screen: the box is cut to the screen, OK on it, the words
// that are shown as they were, and Enter or Escape close it.
TEST(ErrorBox, AMessageLargerThanTheScreenIsCutToFitIt) {
  QString with_blanks;
  // Whole words are added until the length is reached, then the cut makes it exact, so the last
  // word may be a partial one. Both messages are equally long and differ only in having places to
  // break.
  for (int i = 0; with_blanks.size() < 32767; ++i) with_blanks += QStringLiteral("word%1 ").arg(i);
  with_blanks.truncate(32767);
  const QString without_blanks(32767, QLatin1Char('8'));
  const struct {
    const char* what;
    QString message;
    Qt::Key closing_key;
  } cases[] = {
      {"with blanks", with_blanks, Qt::Key_Return},
      {"without blanks", without_blanks, Qt::Key_Escape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool closed_by_key = false;
    BoxWatch watch([&](QMessageBox& box) {
      // The available geometry leaves out panels, so the box must keep clear of them too.
      const QRect screen = box.screen()->availableGeometry();
      EXPECT_TRUE(screen.contains(box.frameGeometry())) << "frame " << box.frameGeometry().height();
      QAbstractButton* ok = box.button(QMessageBox::Ok);
      EXPECT_TRUE(ok != nullptr && ok->isVisible());
      if (ok) {
        EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
      }
      const QString shown = box.text();
      EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
      // Without the ellipsis, what is left must be an unchanged beginning of the message.
      const QString kept = shown.chopped(1);
      EXPECT_FALSE(kept.isEmpty());
      EXPECT_TRUE(c.message.startsWith(kept));
      // Cut after a whole word where the message has blanks.
      if (c.message.contains(u' ')) {
        // The character at index kept.size() is the first one dropped. For "word0 word1 word2" cut
        // to "word0 word1" that is index 11, a blank; a cut inside a word would find a letter or
        // digit there.
        EXPECT_EQ(c.message.at(kept.size()), QLatin1Char(' ')) << kept.right(20).toStdString();
      }
      QTest::keyClick(FocusOrBox(box), c.closing_key);
      // Read before the callback returns, so that it is the key, and not the watch, that is seen
      // to close the box.
      closed_by_key = !box.isVisible();
      return true;
    });
    // Both messages are plain ASCII, so the conversion to bytes loses nothing and the prefix check
    // stays exact.
    Application->ReportError(base::Exception(text::Cp1252FromQString(c.message)));
    ASSERT_TRUE(watch.seen);
    EXPECT_TRUE(closed_by_key);
  }
}

TEST(ErrorBox, ASettingsChangeIsAppliedWhileTheBoxIsOpen) {
  int refreshes = 0;
  desktop_settings::SettingsWatcher watcher({}, [&] { ++refreshes; });
  bool announced = false;
  BoxWatch watch([&](QMessageBox&) {
    // The callback is run again for as long as it returns false. The flag limits it to one signal,
    // on which the count of exactly one refresh depends.
    if (!announced) {
      // The default action of SIGHUP ends the process; main calls InstallHangupPipe before the
      // tests run.
      std::raise(SIGHUP);
      announced = true;
    }
    // The box stays open until the refresh has come, so the change must be delivered while the box
    // runs its own event loop.
    return refreshes > 0;
  });
  Application->ReportError(base::EOverflow("Floating point overflow"));
  ASSERT_TRUE(watch.seen);
  EXPECT_FALSE(watch.timed_out);
  EXPECT_EQ(refreshes, 1);
}

TEST(Guard, AnErrorEndsTheHandlerAndTheProgramGoesOn) {
  QWidget window;
  auto* failing = new QPushButton(QStringLiteral("Save"), &window);
  auto* working = new QPushButton(QStringLiteral("Read"), &window);
  auto* layout = new QHBoxLayout(&window);
  layout->addWidget(failing);
  layout->addWidget(working);
  std::vector<std::string> steps;
  QObject::connect(failing, &QPushButton::clicked, [&] {
    // The guard sits inside the slot, so the exception is caught before it could pass through Qt's
    // signal code, which does not support that.
    Application->Guard([&] {
      steps.push_back("before");
      throw base::EFCreateError("Cannot create file /nowhere/PointCommaTest.TXT");
      steps.push_back("after");
    });
  });
  QObject::connect(working, &QPushButton::clicked,
                   [&] { Application->Guard([&] { steps.push_back("read"); }); });
  window.show();

  BoxWatch watch;
  // Returns only after the box has been closed, since the handler reports its error within the
  // click.
  QTest::mouseClick(failing, Qt::LeftButton);
  ASSERT_TRUE(watch.seen);
  EXPECT_EQ(watch.caption, "Tarvik Demo Program");
  EXPECT_EQ(watch.text, "Cannot create file /nowhere/PointCommaTest.TXT.");
  EXPECT_EQ(steps, std::vector<std::string>{"before"});

  QTest::mouseClick(working, Qt::LeftButton);
  // The steps pile up over both clicks: "read" after "before" shows that the second handler ran
  // after the first had failed. The extra parentheses keep the comma in the braces from splitting
  // the macro's arguments.
  EXPECT_EQ(steps, (std::vector<std::string>{"before", "read"}));
}

TEST(Guard, SomethingThrownThatIsNoExceptionStillShowsTheBox) {
  BoxWatch watch;
  // An int has no message to take, so the box appears with empty text and no period.
  Application->Guard([] { throw 42; });
  ASSERT_TRUE(watch.seen);
  EXPECT_EQ(watch.caption, "Tarvik Demo Program");
  EXPECT_EQ(watch.text, "");
}

TEST(WindowRoom, CentresOverTheMainWindowAndStaysInsideTheWorkArea) {
  // A work area below a 32-pixel top bar, on a 1024 by 768 screen.
  const QRect room(0, 32, 1024, 736);
  struct Case {
    QRect over;
    QSize outer;
    QPoint expected;
  };
  // First case: the window's middle is 365 + 147 = 512 across and 180 + 204 = 384 down; less half
  // the box, 412 and 334. Fourth case: 1000 - 150 = 850 would pass the right edge, so x becomes
  // 1024 - 300 = 724, and y becomes 32 + 736 - 200 = 568. In the last the right-hand limit is 1024
  // - 1200 = -176, so the left and top limits must win over the right and bottom ones.
  const Case cases[] = {
      {QRect(365, 180, 294, 408), QSize(200, 100), QPoint(412, 334)},  // centred over the window
      {QRect(), QSize(200, 100), QPoint(412, 350)},                    // no window: the work area's centre
      {QRect(0, 0, 100, 60), QSize(200, 100), QPoint(0, 32)},          // never under the top bar
      {QRect(900, 700, 200, 100), QSize(300, 200), QPoint(724, 568)},  // nor off the bottom right
      {QRect(365, 180, 294, 408), QSize(1200, 900), QPoint(0, 32)},    // too large: its corner inside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::PlaceInRoom(room, c.outer, c.over), c.expected)
        << c.outer.width() << " over " << c.over.x();
  }
}

// The box belongs to the main window: the desktop keeps it there, and it opens centred on it.
TEST(ErrorBox, OpensCentredOverTheMainWindow) {
  QWidget main_window;
  main_window.resize(286, 381);
  main_window.move(40, 60);
  main_window.show();
  QCoreApplication::processEvents();
  QRect box_frame;
  QWindow* transient_parent = nullptr;
  BoxWatch watch([&](QMessageBox& box) {
    // Copied while the box is open; the callback's reference is not used after the call returns.
    box_frame = box.frameGeometry();
    transient_parent = box.windowHandle() ? box.windowHandle()->transientParent() : nullptr;
    return true;
  });
  shell::ShowErrorBox("Tarvik Demo Program", "Floating point overflow.", &main_window);
  ASSERT_TRUE(watch.seen);
  EXPECT_EQ(transient_parent, main_window.windowHandle());
  const QPoint offset = box_frame.center() - main_window.frameGeometry().center();
  // QRect::center() rounds to whole pixels: 286 pixels from x 40 end at 325, and the centre is
  // given as 182, not 182.5. Two pixels in all leave room for this on both axes.
  EXPECT_LE(offset.manhattanLength(), 2) << "box at " << box_frame.x() << "," << box_frame.y();
}
