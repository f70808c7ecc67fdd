#include "platform/scene_render/text_fit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

namespace hf::scene {

namespace {

// Each try is this much smaller than the one before: fine enough that a caption is not
// shrunk much more than it needs, few enough tries (eight to the floor) to stay cheap.
constexpr float kShrinkStep = 0.93f;
// Half a pixel of slack: measured widths are whole pixels, boxes are not.
constexpr float kPixelSlack = 0.5f;
// Fitted captions kept before the cache starts afresh; a countdown adds one a second.
constexpr size_t kMaxFits = 4096;

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// One paragraph (no '\n') broken greedily. Left to right, lines fill from the start; a
// right-to-left paragraph in visual order reads from its end, so its lines fill from the end
// and each keeps its own visual order.
void wrap_paragraph(std::string_view para, float size, float width, bool rtl, const MeasureText& measure,
                    const LineBreaks& breaks, std::vector<std::string>& out) {
  std::vector<size_t> cuts = breaks(para);
  cuts.insert(cuts.begin(), 0);
  cuts.push_back(para.size());
  auto fits = [&](size_t from, size_t to) { return measure(trimmed(para.substr(from, to - from)), size).x <= width + kPixelSlack; };
  if (!rtl) {
    size_t start = 0;
    for (size_t i = 1; i < cuts.size(); ++i) {
      // The line so far ends at cuts[i - 1]; stretching it to cuts[i] must still fit.
      if (cuts[i - 1] > start && !fits(start, cuts[i])) {
        out.emplace_back(trimmed(para.substr(start, cuts[i - 1] - start)));
        start = cuts[i - 1];
      }
    }
    out.emplace_back(trimmed(para.substr(start)));
    return;
  }
  size_t end = para.size();
  for (size_t i = cuts.size() - 1; i-- > 0;) {
    if (cuts[i + 1] < end && !fits(cuts[i], end)) {
      out.emplace_back(trimmed(para.substr(cuts[i + 1], end - cuts[i + 1])));
      end = cuts[i + 1];
    }
  }
  out.emplace_back(trimmed(para.substr(0, end)));
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) s += '\n';
    s += lines[i];
  }
  return s;
}

}  // namespace

std::vector<std::string> wrap_lines(std::string_view text, float font_size, float width, bool right_to_left,
                                    const MeasureText& measure, const LineBreaks& breaks) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t nl = text.find('\n', start);
    const std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    wrap_paragraph(para, font_size, width, right_to_left, measure, breaks, lines);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

FittedText fit_text(std::string_view text, float font_size, glm::vec2 box, ui::TextOverflow overflow,
                    bool right_to_left, const MeasureText& measure, const LineBreaks& breaks) {
  FittedText as_is{std::string(text), font_size, measure(text, font_size)};
  if (overflow == ui::TextOverflow::kOverflow || box.x <= 0.0f || as_is.block.x <= box.x + kPixelSlack) return as_is;
  const bool wrap = overflow == ui::TextOverflow::kWrap;
  const int given_lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  FittedText last = as_is;
  for (float share = 1.0f; share >= kMinFitShare - 1e-4f; share *= kShrinkStep) {
    const float size = font_size * share;
    if (wrap) {
      const std::vector<std::string> lines = wrap_lines(text, size, box.x, right_to_left, measure, breaks);
      std::string broken = joined(lines);
      const glm::vec2 block = measure(broken, size);
      // More lines than the text came with need the height for them; one line never does.
      const bool tall_enough = static_cast<int>(lines.size()) <= given_lines || block.y <= box.y + kPixelSlack;
      if (block.x <= box.x + kPixelSlack && tall_enough) return {std::move(broken), size, block};
      last = tall_enough ? FittedText{std::move(broken), size, block} : FittedText{std::string(text), size, measure(text, size)};
    } else {
      last = {std::string(text), size, measure(text, size)};
      if (last.block.x <= box.x + kPixelSlack) return last;
    }
  }
  return last;  // as small as it may get; the rest spills
}

const FittedText& TextFitCache::fit(const ui::DrawCommand& text, std::string_view family, const MeasureText& measure,
                                    const LineBreaks& breaks) {
  key_.clear();
  fmt::format_to(std::back_inserter(key_), "{:.1f}|{}|{}|{}|{}|{}|", text.font_size, std::lround(text.rect.width),
                 std::lround(text.rect.height), static_cast<int>(text.overflow), text.right_to_left ? 1 : 0, family);
  key_.append(text.text);
  if (auto it = fits_.find(key_); it != fits_.end()) return it->second;
  if (fits_.size() >= kMaxFits) fits_.clear();
  FittedText f = fit_text(text.text, text.font_size, {text.rect.width, text.rect.height}, text.overflow,
                          text.right_to_left, measure, breaks);
  return fits_.emplace(key_, std::move(f)).first->second;
}

}  // namespace hf::scene
