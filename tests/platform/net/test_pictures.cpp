/*
 * Encodes raw RGBA bytes as PNG or JPEG in memory, using a private static copy of stb_image_write
 * whose output callback collects the file in a vector.
 */
#include "platform/net/test_pictures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace hf::test {

namespace {

// The writer may deliver a picture in several pieces, so each is added at the end of the vector
// passed as context.
void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

constexpr int kJpegQuality = 90;

}  // namespace

// Two rows of three pixels at four bytes each, 24 bytes, top row first.
std::vector<std::uint8_t> sample_rgba() {
  return {255, 0,   0,   255, 0,  255, 0,  200, 0,   0,  255, 150,
          10,  20,  30,  100, 40, 50,  60, 50,  255, 255, 255, 0};
}

std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> out;
  // The last argument is the row stride: rows are packed, 12 bytes for a width of 3.
  stbi_write_png_to_func(&append, &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

std::vector<std::uint8_t> encode_jpeg(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> out;
  stbi_write_jpg_to_func(&append, &out, width, height, 4, rgba.data(), kJpegQuality);
  return out;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace hf::test
