// UTF-8 decoding and the choice of font per run, with a made-up font coverage table.

#include <gtest/gtest.h>

#include "platform/render/text_runs.h"

namespace hf {
namespace {

TEST(DecodeUtf8, ReplacesEachBrokenSequenceOnce) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"ascii", "Gold 10", U"Gold 10"},
      {"two, three and four bytes", "\xC3\xA9\xE7\x8C\x8E\xF0\x9F\xA6\x8C", U"\u00E9\u730E\U0001F98C"},
      {"stray continuation", "a\x80z", U"a\uFFFDz"},
      {"truncated at end", "a\xE7\x8C", U"a\uFFFD"},
      {"truncated mid-string", "\xE7\x8Cz", U"\uFFFDz"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
      {"invalid lead byte", "\xFFok", U"\uFFFDok"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_utf8(c.bytes), c.expected) << c.name;
  }
}

TEST(DecodeUtf8, RoundTripsThroughAppend) {
  const std::u32string text = U"Zebra \u0627\u0644 \u72E9\u308A \U0001F98C";
  std::string utf8;
  for (char32_t c : text) append_utf8(utf8, c);
  EXPECT_EQ(decode_utf8(utf8), text);
}

// Primary covers Latin and digits; the Arabic font covers Arabic, space and digits but not
// brackets; the CJK font covers CJK, Latin and digits.
bool fake_provides(FontSlot slot, char32_t c) {
  const bool latin = c < 0x250;
  switch (slot) {
    case FontSlot::kPrimary: return latin;
    case FontSlot::kArabic: return script_of(c) == Script::kArabic || c == U' ' || (c >= U'0' && c <= U'9');
    case FontSlot::kCjk: return script_of(c) == Script::kCjk || latin;
  }
  return false;
}

std::string describe(const std::vector<FontRun>& runs) {
  std::string out;
  for (const FontRun& r : runs) {
    out += "PAC"[static_cast<int>(r.slot)];
    out += "[" + r.utf8 + "]";
  }
  return out;
}

TEST(SplitFontRuns, PicksTheFontByScriptAndKeepsNeutralsInTheirRun) {
  struct Case {
    const char* name;
    std::u32string text;
    std::string expected;
  };
  const Case cases[] = {
      {"latin only", U"Level 3", "P[Level 3]"},
      {"arabic with digits stays one run", U"\uFEE3\uFE8E 12", "A[\uFEE3\uFE8E 12]"},
      {"leading digits join the arabic", U"12 \uFEE3", "A[12 \uFEE3]"},
      {"bracket the arabic font lacks", U"(\uFEE3)", "P[(]A[\uFEE3]P[)]"},
      {"latin then chinese", U"Gold \u91D1\u5E01", "P[Gold ]C[\u91D1\u5E01]"},
      {"kana", U"\u30CF\u30F3\u30C8", "C[\u30CF\u30F3\u30C8]"},
      {"mixed three ways", U"A \u0628 \u732B", "P[A ]A[\u0628 ]C[\u732B]"},
      {"empty", U"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(split_font_runs(c.text, fake_provides)), c.expected) << c.name;
  }
}

TEST(SplitFontRuns, NamedFamilyThatHasTheGlyphsWins) {
  // A CJK family asked for by name (Japanese UI) draws Latin and kana itself: one run.
  const auto cjk_primary = [](FontSlot slot, char32_t c) {
    return slot == FontSlot::kPrimary ? (script_of(c) == Script::kCjk || c < 0x250) : fake_provides(slot, c);
  };
  EXPECT_EQ(describe(split_font_runs(U"HP \u30CF\u30F3\u30C8", cjk_primary)), "P[HP \u30CF\u30F3\u30C8]");
  // A code point no font has goes to the primary, which draws its missing-glyph box.
  EXPECT_EQ(describe(split_font_runs(U"a\U000E0100", fake_provides)), "P[a\U000E0100]");
}

}  // namespace
}  // namespace hf
