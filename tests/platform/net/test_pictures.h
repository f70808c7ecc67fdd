#pragma once
// Tiny pictures encoded in the test itself, so no sample files are needed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hf::test {

inline constexpr int kSampleWidth = 3;
inline constexpr int kSampleHeight = 2;

/// A 3x2 RGBA picture with a different colour and alpha per pixel.
std::vector<std::uint8_t> sample_rgba();
std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgba);
std::vector<std::uint8_t> encode_jpeg(int width, int height, const std::vector<std::uint8_t>& rgba);
std::vector<std::uint8_t> bytes_of(std::string_view text);

}  // namespace hf::test
