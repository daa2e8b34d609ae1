// SPDX-License-Identifier: MIT
// The loader on a real library of the system: the C library's maths (libm).
#include "base/runtime_library.h"

#include <gtest/gtest.h>

namespace {

struct Maths {
  double (*cosine)(double);
  double (*scale)(double, int);
};

TEST(RuntimeLibrary, BindsTypedCallsOfALibraryThatIsThere) {
  base::RuntimeLibrary library("libm.so.6");
  Maths calls{};
  library.Bind(calls.cosine, "cos");
  library.Bind(calls.scale, "ldexp");
  ASSERT_TRUE(library.Complete());
  EXPECT_DOUBLE_EQ(calls.cosine(0.0), 1.0);
  EXPECT_DOUBLE_EQ(calls.scale(0.75, 4), 12.0);
}

// A missing library, or one call missing from a library that is there, leaves the whole set
// incomplete: a caller never runs with part of its calls.
TEST(RuntimeLibrary, IsIncompleteWithoutTheLibraryOrOneOfItsCalls) {
  base::RuntimeLibrary missing("libtarvik-no-such-library.so.0");
  Maths calls{};
  missing.Bind(calls.cosine, "cos");
  EXPECT_FALSE(missing.Complete());
  EXPECT_EQ(calls.cosine, nullptr);

  base::RuntimeLibrary maths("libm.so.6");
  maths.Bind(calls.cosine, "cos");
  maths.Bind(calls.scale, "tarvik_no_such_call");
  EXPECT_FALSE(maths.Complete());
  EXPECT_NE(calls.cosine, nullptr);
  EXPECT_EQ(calls.scale, nullptr);
}

// Under kIfLoaded only a library that the process has loaded already is taken: libm is (the
// C++ library needs it); libcanberra, which the tests' set-up installs, is not until it is
// opened.
TEST(RuntimeLibrary, IfLoadedTakesOnlyALibraryAlreadyInTheProcess) {
  base::RuntimeLibrary maths("libm.so.6", base::RuntimeLibrary::Load::kIfLoaded);
  Maths calls{};
  maths.Bind(calls.cosine, "cos");
  EXPECT_TRUE(maths.Complete());

  EXPECT_FALSE(base::RuntimeLibrary("libcanberra.so.0", base::RuntimeLibrary::Load::kIfLoaded).Complete());
  ASSERT_TRUE(base::RuntimeLibrary("libcanberra.so.0").Complete());
  EXPECT_TRUE(base::RuntimeLibrary("libcanberra.so.0", base::RuntimeLibrary::Load::kIfLoaded).Complete());
}

}  // namespace
