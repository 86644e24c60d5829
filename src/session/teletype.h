#pragma once
// Where the session's teletype display writes: the window's standard text
// output, one character at a time. CR returns to the first column, LF moves
// down a row (scrolling at the bottom), BS moves back one column, anything
// else is drawn at the cursor and wraps at the right edge.

namespace kv {

class TeletypeScreen {
 public:
  virtual ~TeletypeScreen() = default;
  virtual void Put(char c) = 0;
  virtual void ClearWindow() = 0;
  virtual void ErrorBeep() = 0;
  // The cursor in window columns and rows, from 1 (conference mode keeps
  // one for received text and one for its input line).
  virtual void GetCursor(int& column, int& row) const = 0;
  virtual void SetCursor(int column, int row) = 0;
  // The size of the text window, for the terminal identification.
  virtual int Rows() const = 0;
  virtual int Columns() const = 0;
};

}  // namespace kv
