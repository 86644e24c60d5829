#pragma once
// What the screen showed each time the program waited for a key and the
// screen had changed since: a back end for the rig's screen that keeps
// every such view, for checks of what the user saw along the way.

#include <memory>
#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace kv::test {

struct View {
  std::vector<std::string> rows;   // index 0 is row 1
  std::vector<std::string> attrs;  // RowAttrs, index 0 is row 1
  std::string Row(int row) const { return rows[static_cast<size_t>(row - 1)]; }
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

// The first view whose row shows the text; nullptr when none did.
inline const View* FirstViewWith(const std::vector<View>& views, int row, const std::string& text) {
  for (const View& v : views)
    if (v.Row(row).find(text) != std::string::npos) return &v;
  return nullptr;
}

}  // namespace kv::test
