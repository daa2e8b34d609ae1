// SPDX-License-Identifier: MIT
// The frame extents that an X11 window manager gives, as the program believes them.
#include <gtest/gtest.h>

#include <QMargins>
#include <QSize>
#include <cstdint>
#include <optional>
#include <vector>

#include "x11/frame_extents.h"

namespace {

TEST(WindowPlacement, BelievesFrameExtentsOnlyWithinAQuarterOfTheScreen) {
  // _NET_FRAME_EXTENTS: left, right, top, bottom, as the window manager wrote them.
  struct Case {
    std::vector<uint32_t> cardinals;
    std::optional<QMargins> expected;  // left, top, right, bottom
  };
  const QSize screen(1024, 768);  // a quarter: 256 across, 192 up and down
  const Case cases[] = {
      {{4, 4, 24, 4}, QMargins(4, 24, 4, 4)},
      {{0, 0, 0, 0}, QMargins()},
      {{256, 256, 192, 192}, QMargins(256, 192, 256, 192)},
      {{257, 4, 24, 4}, std::nullopt},
      {{4, 4, 193, 4}, std::nullopt},
      {{4, 4, 24, 100000}, std::nullopt},
      {{4, 4, 2147483648U, 4}, std::nullopt},   // 2^31, negative as an int
      {{4294967286U, 4, 24, 4}, std::nullopt},  // -10
      {{4, 4, 24}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(x11::SaneFrameExtents(c.cardinals, screen), c.expected)
        << c.cardinals.size() << " values from " << (c.cardinals.empty() ? 0 : c.cardinals[0]);
  }
  EXPECT_EQ(x11::SaneFrameExtents({4, 4, 24, 4}, QSize(0, 0)), std::nullopt) << "no screen";
}

}  // namespace
