#pragma once
// Where a line of text may be broken, by the Unicode line-breaking rules (ICU): after a space
// in Latin or Arabic, between two ideographs or kana in Chinese and Japanese, never inside a
// word or before a closing mark. The widget layer wraps captions that are too wide with it.

#include <cstddef>
#include <string_view>
#include <vector>

namespace hf {

/// Byte offsets into `utf8` where a new line may start, rising, without 0 and the end. Text
/// that ICU cannot read (invalid UTF-8 is read as U+FFFD) gives the breaks it can find; none
/// when ICU fails outright.
std::vector<size_t> line_break_offsets(std::string_view utf8);

}  // namespace hf
