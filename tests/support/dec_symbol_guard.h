// SPDX-License-Identifier: MIT
// Restores DecSymbol after a test that changes it.
#pragma once

#include "settings/dec_symbol.h"

class DecSymbolGuard {
 public:
  explicit DecSymbolGuard(char value) : saved_(DecSymbol) { DecSymbol = value; }
  ~DecSymbolGuard() { DecSymbol = saved_; }
  DecSymbolGuard(const DecSymbolGuard&) = delete;
  DecSymbolGuard& operator=(const DecSymbolGuard&) = delete;

 private:
  char saved_;
};
