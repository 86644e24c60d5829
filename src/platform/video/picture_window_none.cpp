// A build without a picture window (KV_PICTURE_WINDOW=OFF).
#include "platform/video/picture_output.h"

namespace kv::video {

std::unique_ptr<PictureWindow> MakePictureWindow(std::string& error) {
  error = "this build has no picture window";
  return nullptr;
}

}  // namespace kv::video
