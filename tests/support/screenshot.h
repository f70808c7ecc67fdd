#pragma once
// Reading the game's screenshots back in tests: a PNG file as a picture, and one pixel of it.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "platform/net/picture.h"

namespace hf::test {

/// The picture in `file`; a file that does not decode fails the test, naming it.
inline Picture read_png(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PictureDecodeResult d = decode_picture(bytes);
  EXPECT_EQ(d.status, PictureDecodeStatus::kOk) << file << ": " << d.error;
  return std::move(d.picture);
}

/// The red, green and blue (0..255) of the pixel at (x, y), y down.
inline glm::ivec3 pixel(const Picture& p, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
  return {p.pixels[i], p.pixels[i + 1], p.pixels[i + 2]};
}

}  // namespace hf::test
