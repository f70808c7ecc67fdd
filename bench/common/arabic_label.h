#pragma once
// A long Arabic label for the shaping benchmarks: `phrase` repeated and cut to `code_points`
// on a code point boundary (each Arabic letter is two UTF-8 bytes).

#include <cstddef>
#include <string>
#include <string_view>

namespace hf::bench {

inline std::string arabic_label(std::string_view phrase, size_t code_points) {
  std::string text;
  size_t count = 0;
  for (size_t i = 0;; i = (i + 1) % phrase.size()) {
    const bool starts_code_point = (static_cast<unsigned char>(phrase[i]) & 0xC0) != 0x80;
    if (starts_code_point && count++ == code_points) break;
    text += phrase[i];
  }
  return text;
}

}  // namespace hf::bench
