// SPDX-License-Identifier: MIT
// Help: the help file's format and the modeless help window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <string>

#include "shell/application.h"
#include "shell/help_window.h"
#include "support/temp_folder.h"

using shell::Application;
using shell::FindHelpTopic;
using testing::HasSubstr;

namespace {

// Checks how a help topic is cut out of a help file's text, and how the help window shows it. The
// parser tests call FindHelpTopic on strings. The request tests go through the shared Application:
// the help file is set, a topic is asked for by number, and the window is read back through
// Help(). As that window outlives a test, the fixture closes it before and after each one. The
// placement tests build a window of their own and compare its frame with the work area.
bool AnyMessageBoxOpen() {
  // The list of top-level widgets includes hidden ones, so a box that was closed but not destroyed
  // must not count.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible()) return true;
  return false;
}

class HelpRequest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder to write in.
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    Application->HelpQuit();
  }
  void TearDown() override { Application->HelpQuit(); }

  // Asks for a topic as "Info" does and lets the window settle.
  bool Request(const std::string& help_file, int context) {
    // The file is set first, because the request for a topic carries only its number.
    Application->SetHelpFile(help_file);
    const bool taken = Application->ShowHelpTopic(context);
    // Handles the events that showing the window has queued, so that the caller sees it in its
    // final state.
    QCoreApplication::processEvents();
    return taken;
  }

  TempFolder dir_{"help"};
};

}  // namespace

TEST(HelpFile, FindsTheTopicByItsContextNumber) {
  // Covers mixed line ends, text before the first header, which belongs to no topic, a number used
  // twice, and a header without a title.
  const std::string file =
      "The help file of a test.\r\n"
      "@topic 7 Seven\r\n"
      "seventh\r\n"
      "@topic 100 Hundred\r\n"
      "\r\n"
      "first line\r\n"
      "  indented line\r\n"
      "\r\n"
      "@topic 100 Duplicate\n"
      "not this one\n"
      "@topic -3\n"
      "negative\n";
  const auto hundred = FindHelpTopic(file, 100);
  ASSERT_TRUE(hundred);
  EXPECT_EQ(hundred->title, "Hundred");
  // The blank lines around the body are dropped, and the indented line joins the one before it
  // with a single blank. The first topic 100 wins over the duplicate.
  EXPECT_EQ(hundred->text, "first line indented line");

  const auto negative = FindHelpTopic(file, -3);
  ASSERT_TRUE(negative);
  EXPECT_EQ(negative->title, "");
  EXPECT_EQ(negative->text, "negative");

  EXPECT_FALSE(FindHelpTopic(file, 8));
}

TEST(HelpFile, LinesMakeParagraphsAndListItems) {
  // Lines are joined until a blank line or a list item. Two blank lines separate paragraphs just
  // as one does. An item starts a line of its own and keeps its indentation, and "continued" joins
  // the item above it, not a new paragraph.
  const auto topic = FindHelpTopic(
      "@topic 100 Layout\n"
      "A paragraph written\n"
      "over two lines.\n"
      "\n"
      "\n"
      "A list:\n"
      "  - first item,\n"
      "    continued\n"
      "- second item\n"
      "\n"
      "Last paragraph.\n",
      100);
  ASSERT_TRUE(topic);
  EXPECT_EQ(topic->text,
            "A paragraph written over two lines.\n\n"
            "A list:\n"
            "  - first item, continued\n"
            "- second item\n\n"
            "Last paragraph.");
}

TEST(HelpFile, OnlyAWellFormedHeaderStartsATopic) {
  // Each line fails in one way: a longer keyword, no blank before the number, letters stuck to the
  // number, a leading blank, no number, or a keyword that is not at the start of the line. The
  // text holds no other header, so a topic found would have come from the bad line.
  for (const char* line : {"@topics 100 Plural", "@topic100 Glued", "@topic 100x Suffix",
                           " @topic 100 Indented", "@topic Title only", "text mentioning @topic 100"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(FindHelpTopic(std::string(line) + "\nbody\n", 100));
  }
  EXPECT_TRUE(FindHelpTopic("@topic\t100\tTabs\nbody\n", 100));
}

TEST_F(HelpRequest, InfoShowsTopic100OfTheShippedHelpFileInAModelessWindow) {
  ASSERT_TRUE(Request(TARVIK_SHIPPED_HELP_FILE, 100));
  shell::HelpWindow* help = Application->Help();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  // A modal help window would be returned here; none means the main window can still be used.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(AnyMessageBoxOpen());
  const std::string body = help->Body().toStdString();
  for (const char* mention :
       {"GORVA", "User", "Convert to . String", "Save", "Open File", "Read Back", "ADD", "Edit2", "Edit3"}) {
    EXPECT_THAT(body, HasSubstr(mention));
  }
}

TEST_F(HelpRequest, AMissingFileOrTopicIsReportedInsideTheHelpWindow) {
  const std::string other_topics = dir_.File("OTHER.HLP");
  WriteFile(other_topics, "@topic 101 Not it\ntext\n");
  const std::string missing = dir_.File("MISSING.HLP");
  const std::string folder = dir_.path();
  struct Case {
    std::string help_file;
    std::string report;
  };
  // A folder needs a case of its own, since on Linux a directory can be opened for reading though
  // it has no text to give.
  const Case cases[] = {
      {missing, "Cannot find help file " + missing + "."},
      {folder, "Cannot find help file " + folder + "."},
      {other_topics, "No topic 100 in " + other_topics + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.help_file);
    // The request counts as taken even when there is no topic to show, because the window opens
    // with the report in it.
    EXPECT_TRUE(Request(c.help_file, 100));
    ASSERT_NE(Application->Help(), nullptr);
    EXPECT_TRUE(Application->Help()->isVisible());
    EXPECT_EQ(Application->Help()->Body().toStdString(), c.report);
    EXPECT_FALSE(AnyMessageBoxOpen());
  }
}

TEST_F(HelpRequest, TheFileIsReadAfreshOnEveryRequest) {
  const std::string path = dir_.File("TARVIK.HLP");
  WriteFile(path, "@topic 100 First\nold text\n");
  Request(path, 100);
  // The path and the topic number stay the same, so text kept from the first request would show up
  // as "First".
  WriteFile(path, "@topic 100 Second\nnew text\n");
  Request(path, 100);
  EXPECT_EQ(Application->Help()->Heading(), "Second");
  EXPECT_EQ(Application->Help()->Body(), "new text");
}

TEST_F(HelpRequest, WithoutAHelpFileNothingIsShown) {
  EXPECT_FALSE(Request("", 100));
  // Both states are right: whether the window object exists depends on whether an earlier test in
  // the run asked for help.
  EXPECT_TRUE(Application->Help() == nullptr || !Application->Help()->isVisible());
  EXPECT_FALSE(AnyMessageBoxOpen());
}

// However the desktop places new windows, the help window opens on the work area of the
// main window's screen, in its middle, where no panel covers it.
TEST(HelpWindowPlace, OpensInTheMiddleOfTheWorkArea) {
  QWidget main_window;
  main_window.show();
  // Declared after the main window, and so destroyed before it.
  shell::HelpWindow help(nullptr, &main_window);
  help.show();
  QCoreApplication::processEvents();
  // Taken from the main window's screen, not from the help window's, which could be another one.
  const QRect room = main_window.screen()->availableGeometry();
  EXPECT_TRUE(room.contains(help.frameGeometry()));
  const QPoint offset = help.frameGeometry().center() - room.center();
  EXPECT_LE(offset.manhattanLength(), 2)
      << "help at " << help.frameGeometry().x() << "," << help.frameGeometry().y();
}

// A help window larger than the work area, as its size at a large scale is, opens inside
// it, made smaller, and its text scrolls.
TEST(HelpWindowPlace, ALargerWindowIsMadeToFitTheWorkArea) {
  QWidget main_window;
  main_window.show();
  shell::HelpWindow help(nullptr, &main_window);
  const QRect room = main_window.screen()->availableGeometry();
  // Too large in both directions and set before show(), so that opening has to shrink it: a work
  // area of 800 by 800 would give a request for 1100 by 1200.
  help.resize(room.width() + 300, room.height() + 400);
  help.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(room.contains(help.frameGeometry()))
      << "help at " << help.frameGeometry().x() << "," << help.frameGeometry().y() << " "
      << help.frameGeometry().width() << "x" << help.frameGeometry().height();
}

// Escape closes the help window, from its text, where the focus is.
TEST_F(HelpRequest, EscapeClosesTheHelpWindow) {
  ASSERT_TRUE(Request(TARVIK_SHIPPED_HELP_FILE, 100));
  shell::HelpWindow* help = Application->Help();
  ASSERT_NE(help, nullptr);
  QApplication::setActiveWindow(help);
  QCoreApplication::processEvents();
  QWidget* focus = help->focusWidget();
  ASSERT_NE(focus, nullptr);
  // An ordinary key goes first, to show that it is Escape that closes the window and not just any
  // key.
  QTest::keyClick(focus, Qt::Key_A);
  EXPECT_TRUE(help->isVisible()) << "another key";
  QTest::keyClick(focus, Qt::Key_Escape);
  EXPECT_FALSE(help->isVisible());
  // "Info" brings it back.
  ASSERT_TRUE(Request(TARVIK_SHIPPED_HELP_FILE, 100));
  // The old pointer is used again, so closing must only hide the window and not delete it.
  EXPECT_TRUE(help->isVisible());
}
