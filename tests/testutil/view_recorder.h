#pragma once
// What the screen showed each time the program waited for a key with the
// screen changed since: a back end that keeps every such view.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace kv::testutil {

struct View {
  std::vector<std::string> rows;   // index 0 is row 1
  std::vector<std::string> attrs;  // RowAttrs, index 0 is row 1
};

class ViewRecorder : public ScreenBackend {
 public:
  explicit ViewRecorder(std::vector<View>& views) : views_(views) {}
  void Present(const Screen& screen) override {
    if (seen_ && screen.Generation() == generation_) return;
    seen_ = true;
    generation_ = screen.Generation();
    View v;
    for (int r = 1; r <= screen.Rows(); ++r) {
      v.rows.push_back(screen.RowText(r));
      v.attrs.push_back(screen.RowAttrs(r));
    }
    views_.push_back(std::move(v));
  }

 private:
  std::vector<View>& views_;
  bool seen_ = false;
  uint64_t generation_ = 0;
};

// The first view whose row (from 1) shows the text; nullptr when none did.
inline const View* ViewWith(const std::vector<View>& views, int row, const std::string& text) {
  for (const View& v : views)
    if (v.rows[static_cast<size_t>(row - 1)].find(text) != std::string::npos) return &v;
  return nullptr;
}

}  // namespace kv::testutil
