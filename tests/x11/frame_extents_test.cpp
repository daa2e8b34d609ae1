// SPDX-License-Identifier: MIT
// The frame extents that an X11 window manager gives, as the program believes them, and the
// places of a window that count as the program's own.
#include <gtest/gtest.h>

#include <QMargins>
#include <QPoint>
#include <QRect>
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

TEST(WindowPlacement, CountsAsPlacedOnlyWhatTheProgramAndTheFramesExplain) {
  // Placed centred for no frame, then for a frame of 4, 24, 4, 4 (left, top, right, bottom).
  const std::vector<x11::Placed> places = {
      {QRect(369, 193, 286, 381), QMargins()},
      {QRect(369, 203, 286, 381), QMargins(4, 24, 4, 4)},
  };
  const std::vector<QMargins> frames = {QMargins(0, 0, 0, 0), QMargins(4, 24, 4, 4), QMargins(0, 24, 0, 0)};
  struct Case {
    QRect now;
    int tolerance;
    bool placed;
    const char* what;
  };
  const Case cases[] = {
      {QRect(369, 193, 286, 381), 0, true, "the first place"},
      {QRect(369, 203, 286, 381), 0, true, "the second place"},
      {QRect(373, 217, 286, 381), 0, true, "framed around the first place's corner"},
      {QRect(365, 179, 286, 381), 0, true, "the second place's frame taken away, its corner kept"},
      {QRect(365, 203, 286, 381), 0, true, "a borderless frame around the second place's outer corner"},
      {QRect(40, 50, 286, 381), 0, false, "moved"},
      {QRect(370, 193, 286, 381), 0, false, "moved by a pixel"},
      {QRect(370, 193, 286, 381), 1, true, "a pixel of rounding"},
      {QRect(372, 193, 286, 381), 1, false, "beyond rounding"},
      {QRect(369, 193, 400, 381), 0, false, "resized in place"},
      {QRect(0, 24, 1024, 744), 0, false, "maximised"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(x11::StandsAsPlaced(places, frames, c.now, c.tolerance), c.placed) << c.what;
  EXPECT_FALSE(x11::StandsAsPlaced({}, frames, QRect(369, 193, 286, 381), 0)) << "never placed";
}

}  // namespace
