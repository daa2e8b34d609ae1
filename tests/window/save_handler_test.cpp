// SPDX-License-Identifier: MIT
// Save from the window's handler: the user's road to a data line that would read back as a
// comment, with ';' as the decimal symbol.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "base/exceptions.h"
#include "support/fake_window.h"
#include "support/support.h"
#include "support/temp_folder.h"

namespace {

// The user's road to it: ';' as the decimal symbol, then "1;5" typed through the entry's
// filter, which admits the symbol, and "Save".
class SaveHandler : public HandlerTest {
 protected:
  TempWorkFolder folder_;
};

TEST_F(SaveHandler, RefusesTheDecimalSymbolSemicolon) {
  SetSymbol('.');
  window.texts[EditId::Edit5] = ";";
  window.Click(form, SpeedButtonId::User);
  for (const char key : std::string("1;5")) window.Type(form, key);
  ASSERT_EQ(window.texts[EditId::Edit1], "1;5");
  ASSERT_EQ(window.beeps, 0);
  EXPECT_THROWS_MESSAGE(base::EWriteError, form.Button1Click(nullptr),
                        "'1;5' cannot be saved: a data line with ';' reads back as a comment");
  EXPECT_TRUE(Snapshot(".").empty());
}

}  // namespace
