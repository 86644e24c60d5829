// The picture window on SDL2: a window the size of the mode (small modes
// shown twice as large), refreshed from the scan-out.
#include <SDL.h>

#include "platform/video/picture_output.h"

namespace kv::video {

namespace {

// Window, renderer and texture live and die together: after a successful Open all three exist,
// after a failed one or a Close all are null.
class SdlPictureWindow : public PictureWindow {
 public:
  ~SdlPictureWindow() override {
    // The SDL objects go before the subsystem they belong to; the quit pairs with the
    // SDL_InitSubSystem in MakePictureWindow.
    Close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(uint16_t width, uint16_t height) override {
    Close();
    // A 320x200 mode gets a 640x400 window. The texture keeps the mode's own size and
    // SDL_RenderCopy stretches it.
    scale_ = width <= 360 ? 2 : 1;
    window_ = SDL_CreateWindow("Kivra picture", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width * scale_, height * scale_, 0);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    texture_ = renderer_ ? SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24,
                                             SDL_TEXTUREACCESS_STREAMING, width, height)
                         : nullptr;
    if (!texture_) {
      Close();
      return false;
    }
    width_ = width;
    height_ = height;
    return true;
  }

  void Show(const RgbImage& image) override {
    // The texture has a fixed size, so a frame of another size is dropped; uploading it would read
    // rows the image does not have.
    if (!texture_ || image.width != width_ || image.height != height_) return;
    SDL_UpdateTexture(texture_, nullptr, image.rgb.data(), image.width * 3);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  bool PollKey(KeyEvent& key) override {
    SDL_Event e;
    // Events of no interest are discarded; the loop stops at the first key, leaving later events
    // queued for the next call.
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_KEYDOWN) {
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_RETURN || k == SDLK_KP_ENTER) return Key(key, kKeyEnter);
        if (k == SDLK_ESCAPE) return Key(key, kKeyEsc);
      } else if (e.type == SDL_MOUSEBUTTONUP) {
        key.code = e.button.button == SDL_BUTTON_RIGHT ? kKeyMouseRightRelease : kKeyMouseRelease;
        // The text cell under the pointer, as the 80-column screen has it.
        key.col = e.button.x / scale_ * 80 / (width_ ? width_ : 1) + 1;
        // Cells count from 1: in a 480-line mode at scale 1, y = 479 gives 479 * 25 / 480 = 24, so
        // row 25.
        key.row = e.button.y / scale_ * 25 / (height_ ? height_ : 1) + 1;
        return true;
      } else if (e.type == SDL_QUIT) {
        return Key(key, kKeyEsc);
      }
    }
    return false;
  }

  void Close() override {
    // The texture goes before its renderer, since SDL destroys a renderer's textures with it.
    // Nulling the pointers lets Close run repeatedly.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

 private:
  static bool Key(KeyEvent& key, uint16_t code) {
    // Zeroes the column and row too, so no earlier mouse position lingers.
    key = KeyEvent{code, 0, 0};
    return true;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  int scale_ = 1;
};

}  // namespace

std::unique_ptr<PictureWindow> MakePictureWindow(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SdlPictureWindow>();
}

}  // namespace kv::video
