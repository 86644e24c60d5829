// PNG files through libpng.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/video/scanout.h"

namespace kv::video {

namespace {

// Closes the file on the early returns of both functions.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

// libpng requires that an error handler does not return. This one stores the message in the
// caller's string, handed over when the struct was created, and jumps to the setjmp point.
void PngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const std::string& path, const RgbImage& image, std::string& error) {
  if (image.Empty()) {
    error = "no picture";
    return false;
  }
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  // An error in any libpng call below lands here with the message already stored. The file object
  // was built before this point, so it is still closed on return.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(image.At(0, y)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Taken out of the unique_ptr because its deleter ignores fclose's result, and a full disk may
  // show only when buffered bytes are flushed or the file is closed.
  FILE* f = file.release();
  if (std::fflush(f) != 0 || std::ferror(f)) {
    error = path + ": " + std::strerror(errno);
    std::fclose(f);
    return false;
  }
  if (std::fclose(f) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, RgbImage& image, std::string& error) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // Whatever the file holds, it is read as 8-bit RGB.
  png_set_expand(png);
  png_set_strip_16(png);
  // Expanding can turn a transparency entry into an alpha channel, which must go for a pixel to be
  // three bytes.
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Applies the conversions to info, so that the row size checked below is that of the converted
  // rows.
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  // The sizes must fit the image's 16-bit fields, and a row must be exactly three bytes per pixel:
  // 640 pixels need 1920 bytes.
  if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF || png_get_rowbytes(png, info) != w * 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = path + ": not an RGB picture of a size this program shows";
    return false;
  }
  // Until here the caller's image is untouched; an error while reading rows leaves it resized and
  // only partly filled.
  image.width = static_cast<uint16_t>(w);
  image.height = static_cast<uint16_t>(h);
  image.rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, &image.rgb[y * w * 3], nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace kv::video
