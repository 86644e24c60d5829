#pragma once
// Where each decoded row of an image goes on the screen: straight down, or in
// the four interlace passes (every 8th row from 0, every 8th from 4, every 4th
// from 2, every 2nd from 1), optionally with row numbers doubled for a
// picture shown at twice its size.

namespace kv {

struct GifRowPlan {
  int top = 0;
  int height = 0;
  bool interlaced = false;
  bool doubled = false;  // steps and first rows doubled; the image ends at row 480
  int screenHeight = 0;  // rows at or below it are not drawn; 0: no limit
};

class GifRowStepper {
 public:
  void Start(const GifRowPlan& plan);
  // The screen row of the next finished row, or -1 when it is not drawn
  // (below the screen, or past the image's last pass).
  int Next();

 private:
  void NextPass();

  int y_ = 0;
  int pass_ = 6;  // 1-4 interlace passes, 5 straight down, 6 done
  int top_ = 0;
  int bottom_ = 0;
  int scale_ = 1;
  int screenHeight_ = 0;
};

}  // namespace kv
