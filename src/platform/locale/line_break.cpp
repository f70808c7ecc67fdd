#include "platform/locale/line_break.h"

#include <memory>

#include <spdlog/spdlog.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace hf {

namespace {

// Making a line-break iterator loads ICU's rules; one per thread is kept and reused.
icu::BreakIterator* line_iterator() {
  thread_local std::unique_ptr<icu::BreakIterator> it = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
      spdlog::warn("line breaking is off: ICU cannot make a line-break iterator ({})", u_errorName(status));
      made.reset();
    }
    return made;
  }();
  return it.get();
}

}  // namespace

std::vector<size_t> line_break_offsets(std::string_view utf8) {
  std::vector<size_t> out;
  icu::BreakIterator* it = line_iterator();
  if (it == nullptr || utf8.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  // A UTF-8 UText keeps ICU's positions in bytes of the caller's string.
  UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
  if (U_FAILURE(status)) return out;
  it->setText(text, status);
  if (U_SUCCESS(status)) {
    for (int32_t at = it->next(); at != icu::BreakIterator::DONE; at = it->next())
      if (at > 0 && static_cast<size_t>(at) < utf8.size()) out.push_back(static_cast<size_t>(at));
  }
  // The iterator keeps a shallow clone of the text, which points at the caller's bytes; it is
  // only used again after the next setText, so closing ours here is safe.
  utext_close(text);
  return out;
}

}  // namespace hf
