#pragma once
// Puts the screen's cursor (its place and shape) back as the caller had it
// when the widget that moved it returns.

#include "platform/screen/screen.h"

namespace kv {

class CursorKeeper {
 public:
  CursorKeeper()
      : row_(TheScreen().CursorRow()), col_(TheScreen().CursorCol()), shape_(TheScreen().GetCursorShape()) {}
  ~CursorKeeper() {
    TheScreen().SetCursor(row_, col_);
    TheScreen().SetCursorShape(shape_);
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  int row_, col_;
  CursorShape shape_;
};

}  // namespace kv
