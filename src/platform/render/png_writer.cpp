/*
 * Saves an RGBA image as a PNG file, checking first that the byte count fits the stated size,
 * because the encoder reads by width and height alone.
 */
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "platform/render/renderer.h"

// Static, so that another library compiling stb_image_write into the same program cannot clash.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace hf {

Status write_png(const Image& image, const std::string& path) {
  const size_t expected = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != expected) {
    return Status::failure(fmt::format("cannot save {}: image {}x{} holds {} bytes, expected {}",
                                       path, image.width, image.height, image.rgba.size(), expected));
  }
  // A failed write need not set errno, so an old value is cleared first; otherwise the message
  // could give the reason of some earlier failure.
  errno = 0;
  if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0) {
    return Status::failure(fmt::format("cannot write PNG {}: {}", path,
                                       errno != 0 ? std::strerror(errno) : "write failed"));
  }
  return Status::success();
}

}  // namespace hf
