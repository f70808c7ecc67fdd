#include "platform/locale/arabic.h"

#include <string>

#include <gtest/gtest.h>

namespace hf {
namespace {

// Expected strings are written as code points: presentation forms look alike on screen and
// the difference between an initial and a medial form is exactly what these tests check.
struct ShapeCase {
  const char* what;
  const char* logical;
  const char* visual;
};

class ArabicDisplayFormTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ArabicDisplayFormTest, ShapesAndReordersForLeftToRightRenderer) {
  EXPECT_EQ(arabic_display_form(GetParam().logical), GetParam().visual) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Known, ArabicDisplayFormTest,
    testing::Values(
        // seen initial, lam + alef as one final ligature, meem isolated; then reversed.
        ShapeCase{"lam-alef ligature", "سلام", "\uFEE1\uFEFC\uFEB3"},
        ShapeCase{"lone lam-alef", "لا", "\uFEFB"},
        // Word order flips as well as the letters within each word.
        ShapeCase{"two words", "السلام عليكم",
                  "\uFEE2\uFEDC\uFEF4\uFEE0\uFECB \uFEE1\uFEFC\uFEB4\uFEDF\uFE8D"},
        // Numbers become Arabic-Indic and keep their own left-to-right digit order.
        ShapeCase{"number", "الصفحة 3 من 10",
                  "\u0661\u0660 \uFEE6\uFEE3 \u0663 \uFE94\uFEA4\uFED4\uFEBC\uFEDF\uFE8D"},
        // reh joins only to the right, so hah after it starts a new joined group.
        ShapeCase{"Latin run inside Arabic", "مرحبا Huntfall 2",
                  "\u0662 Huntfall \uFE8E\uFE92\uFEA3\uFEAE\uFEE3"},
        ShapeCase{"brackets mirror", "(مرحبا)", "(\uFE8E\uFE92\uFEA3\uFEAE\uFEE3)"},
        ShapeCase{"lines stay in order", "سلام\nعليكم",
                  "\uFEE1\uFEFC\uFEB3\n\uFEE2\uFEDC\uFEF4\uFEE0\uFECB"},
        ShapeCase{"CRLF and trailing line break", "سلام\r\nلا\n",
                  "\uFEE1\uFEFC\uFEB3\r\n\uFEFB\n"},
        // Tashkeel survive as spacing forms: the medial ones (with a joining tatweel) where
        // the letter joins on, the isolated one after reh, which does not.
        ShapeCase{"tashkeel kept", "مَرْحَبًا",
                  "\uFE8E\uFE71\uFE92\uFE77\uFEA3\uFE7E\uFEAE\uFE77\uFEE3"},
        // A mark shaping leaves combining stays after its base, where an LTR renderer wants it.
        ShapeCase{"combining mark after base", "\u0647\u0670\u0630\u0627",
                  "\uFE8D\uFEAC\uFEEB\u0670"},
        ShapeCase{"Latin only", "Huntfall", "Huntfall"},
        ShapeCase{"empty", "", ""}));

TEST(ArabicDisplayForm, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(arabic_display_form("abc \xff\xfe \xd8\xaf"), "\uFEA9 \uFFFD\uFFFD abc");
  // A sequence cut off at the end of the text.
  EXPECT_EQ(arabic_display_form("\xd8\xaf\xe2\x82"), "\uFFFD\uFEA9");
  EXPECT_EQ(arabic_display_form("\xc0"), "\uFFFD");
}

TEST(ArabicDisplayForm, ResultDoesNotDependOnEarlierCalls) {
  const std::string short_form = arabic_display_form("سلام");
  std::string long_text;
  for (int i = 0; i < 200; ++i) long_text += "السلام عليكم 2026 ";
  const std::string long_form = arabic_display_form(long_text);
  EXPECT_GT(long_form.size(), short_form.size());
  EXPECT_EQ(arabic_display_form("سلام"), short_form);
  EXPECT_EQ(arabic_display_form(long_text), long_form);
}

TEST(DisplayTextForLanguage, ShapesOnlyForArabic) {
  EXPECT_EQ(display_text_for_language("سلام", "Arabic"), "\uFEE1\uFEFC\uFEB3");
  // Other languages pass through byte for byte, digits and all.
  EXPECT_EQ(display_text_for_language("Level 10", "English"), "Level 10");
  EXPECT_EQ(display_text_for_language("Niveau 10 (été)", "French"), "Niveau 10 (été)");
  // The stored name is matched exactly, as the label refresh does.
  EXPECT_EQ(display_text_for_language("سلام", "arabic"), "سلام");
  EXPECT_EQ(display_text_for_language("سلام", ""), "سلام");
}

}  // namespace
}  // namespace hf
