// SPDX-License-Identifier: MIT
// "Save" through the real window: what the user sees when the entry cannot be saved.
#include <QLineEdit>
#include <QTest>
#include <map>
#include <string>

#include "datafile/datafile.h"
#include "settings/dec_symbol.h"
#include "support/box_watch.h"
#include "support/dec_symbol_guard.h"
#include "support/temp_folder.h"
#include "window_fixture.h"

namespace {

using SaveButton = WindowTest;

// With ';' as the decimal symbol the entry takes "1;5", which the file's own rule would
// read as a comment: Save says so in the error box and leaves the file as it was.
TEST_F(SaveButton, RefusesAnEntryThatWouldReadBackAsAComment) {
  const TempWorkFolder folder;
  const std::string old = "; my notes\r\n7 , 7\r\n";
  WriteFile(datafile::kFileName, old);
  const DecSymbolGuard symbol('.');
  ShowAndActivate();
  window.Ops().SetText(EditId::Edit5, ";");
  QTest::mouseClick(Control("User"), Qt::LeftButton);
  ASSERT_EQ(DecSymbol, ';');
  QTest::keyClicks(Control<QLineEdit>("Edit1"), QStringLiteral("1;5"));
  ASSERT_EQ(window.Ops().Text(EditId::Edit1), "1;5");

  BoxWatch watch;
  QTest::mouseClick(Control("Button1"), Qt::LeftButton);

  ASSERT_TRUE(watch.seen) << "no error box";
  EXPECT_EQ(watch.caption, QStringLiteral("Tarvik Demo Program"));
  EXPECT_EQ(watch.text,
            QStringLiteral("'1;5' cannot be saved: a data line with ';' reads back as a comment."));
  EXPECT_EQ(Snapshot("."), (std::map<std::string, std::string>{{datafile::kFileName, "file:" + old}}));
}

}  // namespace
