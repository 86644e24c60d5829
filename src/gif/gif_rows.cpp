#include "gif/gif_rows.h"

namespace kv {

namespace {

// Per pass 1 to 6: the first row's offset from the image top, and the step.
constexpr int kFirstRow[7] = {0, 0, 4, 2, 1, 0, 0};
constexpr int kRowStep[7] = {0, 8, 8, 4, 2, 1, 0};

}  // namespace

void GifRowStepper::Start(const GifRowPlan& plan) {
  scale_ = plan.doubled ? 2 : 1;
  top_ = plan.top;
  bottom_ = plan.doubled ? 480 : plan.top + plan.height;
  screenHeight_ = plan.screenHeight;
  y_ = top_;
  pass_ = plan.interlaced ? 1 : 5;
  if (y_ >= bottom_) pass_ = 6;
}

// The image is done after its last interlace pass or its one straight pass:
// rows beyond its height are never drawn over its first ones, and a pass
// that would start at or below the bottom is left out.
void GifRowStepper::NextPass() {
  do {
    if (pass_ >= 4) {
      pass_ = 6;
      return;
    }
    ++pass_;
    y_ = top_ + kFirstRow[pass_] * scale_;
  } while (y_ >= bottom_);
}

int GifRowStepper::Next() {
  if (pass_ == 6) return -1;
  int y = y_;
  y_ += kRowStep[pass_] * scale_;
  if (y_ >= bottom_) NextPass();
  if (screenHeight_ > 0 && y >= screenHeight_) return -1;
  return y;
}

}  // namespace kv
