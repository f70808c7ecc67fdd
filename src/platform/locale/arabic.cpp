#include "platform/locale/arabic.h"

#include <atomic>

#include <spdlog/spdlog.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace hf {
namespace {

constexpr UChar32 kReplacementChar = 0xFFFD;

// Shaping options: contextual forms with lam-alef ligatures allowed to shrink the text,
// European digits replaced by Arabic-Indic ones. Tashkeel is left at ICU's default, which
// keeps the marks and turns them into their spacing presentation forms, so a renderer that
// stacks nothing still shows them.
constexpr uint32_t kShapeOptions = U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL |
                                   U_SHAPE_LENGTH_GROW_SHRINK | U_SHAPE_DIGITS_EN2AN |
                                   U_SHAPE_DIGIT_TYPE_AN;

// Mirroring turns "(" into ")" where a bracket now faces the other way. A left-to-right
// renderer places a combining mark on the glyph before it, so marks that shaping left as
// combining characters stay after their base letter. The renderer does not understand
// directional controls, so any in the text are dropped.
constexpr uint16_t kReorderOptions =
    UBIDI_DO_MIRRORING | UBIDI_KEEP_BASE_COMBINING | UBIDI_REMOVE_BIDI_CONTROLS;

// Byte offset of the first ill-formed sequence, for the log line.
int32_t first_invalid_byte(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return start;
  }
  return -1;
}

void log_invalid_once(std::string_view text) {
  static std::atomic<bool> logged{false};
  if (logged.exchange(true)) return;
  spdlog::warn("arabic_display_form: text of {} bytes is not valid UTF-8 (first bad byte at "
               "offset {}); bad sequences are shown as U+FFFD. Further cases are not logged.",
               text.size(), first_invalid_byte(text));
}

// Working buffers and the bidi object live per thread so a frame's worth of label refreshes
// allocates nothing once the buffers have grown to the longest label.
struct ShapeScratch {
  std::u16string logical;
  std::u16string shaped;
  std::u16string visual;
  UBiDi* bidi = ubidi_open();
  UBiDi* line = ubidi_open();
  ShapeScratch() = default;
  ShapeScratch(const ShapeScratch&) = delete;
  ShapeScratch& operator=(const ShapeScratch&) = delete;
  ~ShapeScratch() {
    ubidi_close(line);
    ubidi_close(bidi);
  }
};

ShapeScratch& scratch() {
  thread_local ShapeScratch s;
  return s;
}

bool to_utf16(std::string_view utf8, std::u16string& out) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  int32_t substitutions = 0;
  // A UTF-8 string never needs more UTF-16 units than it has bytes.
  out.resize(utf8.size());
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), kReplacementChar, &substitutions,
                       &status);
  if (U_FAILURE(status)) return false;
  out.resize(static_cast<size_t>(length));
  if (substitutions > 0) log_invalid_once(utf8);
  return true;
}

std::string to_utf8(const std::u16string& utf16) {
  std::string out;
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // Three bytes per UTF-16 unit covers every code point (surrogate pairs need four per two).
  out.resize(utf16.size() * 3);
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf16.data(),
                     static_cast<int32_t>(utf16.size()), kReplacementChar, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<size_t>(length));
  return out;
}

// Runs an ICU call that writes into `out`, growing the buffer once if ICU asks for more.
template <typename Call>
bool fill(std::u16string& out, size_t first_guess, Call&& call) {
  out.resize(first_guess);
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = call(out.data(), static_cast<int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(static_cast<size_t>(length));
    status = U_ZERO_ERROR;
    length = call(out.data(), static_cast<int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status)) return false;
  out.resize(static_cast<size_t>(length));
  return true;
}

// Number of UTF-16 units of the paragraph separator ending text[start, limit), 0 if none.
int32_t separator_length(const std::u16string& text, int32_t start, int32_t limit) {
  if (limit <= start) return 0;
  const char16_t last = text[static_cast<size_t>(limit - 1)];
  if (u_charDirection(last) != U_BLOCK_SEPARATOR) return 0;
  if (last == u'\n' && limit - 1 > start && text[static_cast<size_t>(limit - 2)] == u'\r') return 2;
  return 1;
}

// Puts s.shaped into visual order in s.visual. Reordering the text as a whole would also
// reverse the order of its lines, so each paragraph is reordered on its own, and without its
// separator, which would otherwise move to the left edge of a right-to-left line.
bool reorder_lines(ShapeScratch& s) {
  UErrorCode status = U_ZERO_ERROR;
  const auto length = static_cast<int32_t>(s.shaped.size());
  ubidi_setPara(s.bidi, s.shaped.data(), length, UBIDI_RTL, nullptr, &status);
  const int32_t paragraphs = ubidi_countParagraphs(s.bidi);
  if (U_FAILURE(status)) return false;

  s.visual.clear();
  for (int32_t p = 0; p < paragraphs; ++p) {
    int32_t start = 0;
    int32_t limit = 0;
    ubidi_getParagraphByIndex(s.bidi, p, &start, &limit, nullptr, &status);
    if (U_FAILURE(status)) return false;
    const int32_t separator = separator_length(s.shaped, start, limit);
    const int32_t line_limit = limit - separator;
    if (line_limit > start) {
      ubidi_setLine(s.bidi, start, line_limit, s.line, &status);
      const size_t offset = s.visual.size();
      // Mirroring never changes the length; removing controls only shortens it.
      s.visual.resize(offset + static_cast<size_t>(line_limit - start));
      const int32_t written = ubidi_writeReordered(
          s.line, s.visual.data() + offset, line_limit - start, kReorderOptions, &status);
      if (U_FAILURE(status)) return false;
      s.visual.resize(offset + static_cast<size_t>(written));
    }
    s.visual.append(s.shaped, static_cast<size_t>(line_limit), static_cast<size_t>(separator));
  }
  return true;
}

}  // namespace

std::string arabic_display_form(std::string_view utf8_logical) {
  if (utf8_logical.empty()) return {};
  ShapeScratch& s = scratch();
  if (s.bidi == nullptr || s.line == nullptr || !to_utf16(utf8_logical, s.logical)) {
    spdlog::warn("arabic_display_form: ICU could not take a text of {} bytes; shown unshaped",
                 utf8_logical.size());
    return std::string(utf8_logical);
  }

  const auto logical_length = static_cast<int32_t>(s.logical.size());
  const bool shaped =
      fill(s.shaped, s.logical.size(), [&](UChar* dest, int32_t capacity, UErrorCode* status) {
        return u_shapeArabic(s.logical.data(), logical_length, dest, capacity, kShapeOptions,
                             status);
      });
  if (!shaped) {
    spdlog::warn("arabic_display_form: ICU could not shape a text of {} bytes; shown unshaped",
                 utf8_logical.size());
    return std::string(utf8_logical);
  }

  if (!reorder_lines(s)) {
    spdlog::warn("arabic_display_form: ICU could not reorder a text of {} bytes; shown in "
                 "logical order", utf8_logical.size());
    return to_utf8(s.shaped);
  }
  return to_utf8(s.visual);
}

std::string display_text_for_language(std::string_view utf8, std::string_view language_name) {
  if (language_name == "Arabic") return arabic_display_form(utf8);
  return std::string(utf8);
}

}  // namespace hf
