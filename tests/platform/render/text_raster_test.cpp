// Text rasterising on the CPU: needs the Noto fonts, not a display.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/render/text_raster.h"

namespace hf {
namespace {

// Checks a CPU text rasteriser through the sizes it measures and the bytes it returns, with no
// window involved. SetUp skips a test when raster_ reports an error or when "x" measures zero
// wide, so the test bodies can take usable fonts for granted. The tests go from sizes to colour
// and alignment, then to broken, oversized and non-Latin text. Alignment is judged from the
// picture itself: ink_columns reduces a band of rows to its leftmost and rightmost inked columns.
class TextRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!raster_.error().empty()) GTEST_SKIP() << raster_.error();
    if (raster_.measure("x", 16).x == 0) GTEST_SKIP() << "Noto Sans is not installed";
  }
  // Columns that hold any ink in rows [y0, y1).
  static std::pair<int, int> ink_columns(const Image& im, int y0, int y1) {
    // Rows without ink return {width, -1}, so a first column greater than the last means nothing
    // was found.
    int lo = im.width, hi = -1;
    for (int y = y0; y < y1; ++y) {
      for (int x = 0; x < im.width; ++x) {
        // Alpha is the fourth byte of each pixel: in a picture 10 wide, pixel (2, 1) has it at (10
        // + 2) * 4 + 3 = 51. Faint edge pixels of 64 or less don't count as ink.
        if (im.rgba[(size_t(y) * im.width + x) * 4 + 3] > 64) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
      }
    }
    return {lo, hi};
  }
  TextRaster raster_;
};

TEST_F(TextRasterTest, SizeFollowsPixelSizeAndLines) {
  const glm::ivec2 small = raster_.measure("Huntfall", 16);
  const glm::ivec2 large = raster_.measure("Huntfall", 48);
  // The sizes are 16 and 48, so the ratio may lie between 2.75 and 3.25. The casts keep it from
  // being an integer division.
  EXPECT_NEAR(float(large.x) / float(small.x), 3.0f, 0.25f);
  EXPECT_NEAR(float(large.y) / float(small.y), 3.0f, 0.25f);
  const glm::ivec2 two = raster_.measure("Huntfall\nHuntfall", 16);
  EXPECT_EQ(two.x, small.x);
  // Two lines may be up to 3 pixels short of double: if one line is 22 high, two must be at least
  // 41.
  EXPECT_GT(two.y, small.y * 2 - 4);
  const glm::ivec2 blank = raster_.measure("", 16);
  EXPECT_EQ(blank.x, 0);
  EXPECT_GT(blank.y, 0) << "an empty line still has a height";
  // A size above kMaxTextPixelSize is clamped to it, not refused as overlong text is.
  EXPECT_EQ(raster_.measure("Huntfall", 100000), raster_.measure("Huntfall", kMaxTextPixelSize));
}

TEST_F(TextRasterTest, PixelsArePremultipliedColour) {
  const Image im = raster_.rasterize("Wolf", 32, {200, 100, 50}, TextAlign::kLeft);
  ASSERT_EQ(im.rgba.size(), size_t(im.width) * im.height * 4);
  int opaque = 0;
  for (size_t i = 0; i < im.rgba.size(); i += 4) {
    const int a = im.rgba[i + 3];
    // With premultiplied colour no channel can exceed alpha. Red is the largest channel here, so
    // it is the one that would break the bound first.
    EXPECT_LE(im.rgba[i], a);
    // Only fully opaque pixels keep the requested colour unscaled, so exact values are compared
    // there alone.
    if (a == 255) {
      ++opaque;
      EXPECT_EQ(im.rgba[i], 200);
      EXPECT_EQ(im.rgba[i + 1], 100);
      EXPECT_EQ(im.rgba[i + 2], 50);
    }
  }
  // Without this count the loop would also pass on a picture with no opaque pixel.
  EXPECT_GT(opaque, 20);
}

TEST_F(TextRasterTest, LinesAlignInsideTheBlock) {
  const int line = raster_.measure("W", 32).y;
  const Image left = raster_.rasterize("WWWWWW\nW", 32, {255, 255, 255}, TextAlign::kLeft);
  const Image right = raster_.rasterize("WWWWWW\nW", 32, {255, 255, 255}, TextAlign::kRight);
  const Image centre = raster_.rasterize("WWWWWW\nW", 32, {255, 255, 255}, TextAlign::kCenter);
  // The bottom rows, one line high, hold only the single W. The six above it set the block's width
  // and leave the slack that alignment distributes.
  const auto [l0, l1] = ink_columns(left, left.height - line, left.height);
  const auto [r0, r1] = ink_columns(right, right.height - line, right.height);
  const auto [c0, c1] = ink_columns(centre, centre.height - line, centre.height);
  EXPECT_LT(l0, 4);
  EXPECT_GT(r1, right.width - 5);
  EXPECT_NEAR((c0 + c1) / 2.0f, centre.width / 2.0f, 3.0f);
  // The right-aligned W must begin beyond the column where the left-aligned one ends.
  EXPECT_GT(r0, l1);
}

TEST_F(TextRasterTest, BadInputStillDrawsSomething) {
  struct Case {
    const char* name;
    std::string text;
    std::string family;
  };
  // The first literal is split after \xFF because a hex escape takes in every hex digit that
  // follows, and c and d are hex digits.
  const Case cases[] = {
      {"broken utf-8", "ab\xC3(\xFF" "cd", ""},
      {"control characters and tabs", "a\tb\x01\rc", ""},
      {"family not installed", "Hunt", "No Such Family 9000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image im = raster_.rasterize(c.text, 24, {255, 255, 255}, TextAlign::kLeft, c.family);
    EXPECT_GT(im.width, 10);
    EXPECT_GT(im.height, 10);
  }
}

std::string repeated(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Labels like these took from 0.8 to 18 s a frame, or never came back, and their pictures were
// too large for a texture, so they were drawn again every frame. Refused, they cost nothing.
TEST_F(TextRasterTest, TextPastTheLimitsIsRefusedAtOnce) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::string combining_acute = "\xCC\x81";
  // kMaxTextLines breaks followed by "x" make one line more than the limit. The last case has
  // exactly kMaxTextCodePoints characters, so it is aimed at the picture's width and not at the
  // character count.
  const Case cases[] = {
      {"50,000 characters", std::string(50000, 'W')},
      {"10,000 combining marks", "a" + repeated(combining_acute, 10000)},
      {"100,000 line breaks", std::string(100000, '\n')},
      {"more lines than a label has", std::string(kMaxTextLines, '\n') + "x"},
      {"a picture wider than a texture", std::string(kMaxTextCodePoints, 'W')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image im = raster_.rasterize(c.text, 48, {255, 255, 255}, TextAlign::kLeft);
    EXPECT_EQ(im.width, 0);
    EXPECT_EQ(im.height, 0);
    EXPECT_TRUE(im.rgba.empty());
    // Measuring must refuse the same text as drawing does. Zero height sets refusal apart from
    // empty text, which still measures one line high.
    EXPECT_EQ(raster_.measure(c.text, 48), glm::ivec2(0, 0));
  }
  // Within the limits, a long label is still drawn whole.
  const Image line = raster_.rasterize(std::string(200, 'W'), 16, {255, 255, 255}, TextAlign::kLeft);
  EXPECT_GT(line.width, 1000);
}

TEST_F(TextRasterTest, ArabicAndCjkUseFontsThatHaveTheirGlyphs) {
  // A missing-glyph box is one fixed-width outline; real glyphs of different letters differ in
  // width, so three distinct letters measure differently from three boxes.
  for (const char* text : {"\xD8\xA7\xD9\x84\xD9\x85", "\xE7\x8C\x8E\xE4\xB8\x80\xE9\xBE\x98"}) {
    SCOPED_TRACE(text);
    const Image im = raster_.rasterize(text, 32, {255, 255, 255}, TextAlign::kLeft);
    ASSERT_GT(im.width, 0);
    int ink = 0;
    // Starting at 3 and stepping by 4 visits alpha bytes only, and each comparison adds 0 or 1.
    for (size_t i = 3; i < im.rgba.size(); i += 4) ink += im.rgba[i] > 128;
    const Image boxes = raster_.rasterize("\xEF\xBF\xBF\xEF\xBF\xBF\xEF\xBF\xBF", 32, {255, 255, 255}, TextAlign::kLeft);
    int box_ink = 0;
    for (size_t i = 3; i < boxes.rgba.size(); i += 4) box_ink += boxes.rgba[i] > 128;
    EXPECT_GT(ink, 50);
    // The totals compared are counts of inked pixels, so equal ink would fail even if the pictures
    // differed.
    EXPECT_NE(ink, box_ink);
  }
}

}  // namespace
}  // namespace hf
