// SPDX-License-Identifier: MIT
// The base of every object that raises an event: the sender handed to a handler.
#pragma once

class TObject {
 public:
  virtual ~TObject() = default;
};
