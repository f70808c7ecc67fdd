// Nine-slice geometry and caption fitting, with a stand-in for the renderer's measuring: every
// byte is 10 pixels wide at size 10 (scaling with the size) and a line is 1.2 sizes high.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/locale/line_break.h"
#include "platform/scene_render/nine_slice.h"
#include "platform/scene_render/text_fit.h"
#include "platform/scene_render/ui_draw.h"

namespace hf::scene {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

glm::vec2 fake_measure(std::string_view text, float size) {
  float widest = 0.0f;
  int lines = 1;
  size_t run = 0;
  for (char c : text) {
    if (c == '\n') {
      widest = std::max(widest, static_cast<float>(run));
      run = 0;
      ++lines;
    } else {
      ++run;
    }
  }
  widest = std::max(widest, static_cast<float>(run));
  return {widest * size, static_cast<float>(lines) * size * 1.2f};
}

const MeasureText kMeasure = fake_measure;
const LineBreaks kBreaks = [](std::string_view t) { return line_break_offsets(t); };

TEST(NineSlice, CornersKeepTheirSizeAndShrinkOnlyWhenTheRectangleIsSmaller) {
  std::array<SliceQuad, 9> q;
  // A 64-pixel sprite with 24-pixel borders drawn at 2 pixels per canvas unit, on a canvas at
  // scale 1.5: each corner is 18 screen pixels.
  const SliceBorder slice{{24, 24, 24, 24}, 2.0f};
  ASSERT_EQ(nine_slice({100, 50, 300, 60}, {64, 64}, slice, 1.5f, false, q), 9);
  EXPECT_FLOAT_EQ(q[0].rect.width, 18.0f);
  EXPECT_FLOAT_EQ(q[0].rect.height, 18.0f);
  EXPECT_FLOAT_EQ(q[4].rect.x, 118.0f);
  EXPECT_FLOAT_EQ(q[4].rect.width, 264.0f) << "the middle stretches";
  EXPECT_FLOAT_EQ(q[8].rect.x + q[8].rect.width, 400.0f);
  EXPECT_FLOAT_EQ(q[0].uv.z, 24.0f / 64.0f);
  EXPECT_FLOAT_EQ(q[2].uv.x, 40.0f / 64.0f);

  // A bar 20 pixels wide (a health bar nearly empty) still has both round ends, each half.
  ASSERT_EQ(nine_slice({0, 0, 20, 60}, {64, 64}, slice, 1.5f, false, q), 6) << "no middle column left";
  EXPECT_FLOAT_EQ(q[0].rect.width, 10.0f);

  // Flipped, the sprite's right border is drawn on the left, read from the right edge.
  const SliceBorder lopsided{{8, 0, 32, 0}, 1.0f};
  ASSERT_EQ(nine_slice({0, 0, 100, 10}, {64, 16}, lopsided, 1.0f, true, q), 3);
  EXPECT_FLOAT_EQ(q[0].rect.width, 32.0f);
  EXPECT_FLOAT_EQ(q[0].uv.x, 1.0f);
  EXPECT_FLOAT_EQ(q[0].uv.z, 0.5f);
  EXPECT_FLOAT_EQ(q[2].uv.z, 0.0f);
  EXPECT_EQ(nine_slice({0, 0, 0, 10}, {64, 16}, lopsided, 1.0f, false, q), 0);
}

TEST(NineSlice, TheSlicesFileIsReadOrRefusedByNameAndEntry) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "hf_slices_test.json";
  auto read = [&](const std::string& body, std::unordered_map<std::string, SliceBorder>& out) {
    std::ofstream(file) << body;
    return SpriteLibrary::read_slices(file, out);
  };
  std::unordered_map<std::string, SliceBorder> slices;
  ASSERT_TRUE(read(R"({"slices": {"button": {"border": [24, 20, 24, 28], "pixels_per_unit": 2}, "panel": {"border": [8, 8, 8, 8]}}})", slices).ok);
  EXPECT_EQ(slices.at("button").border, glm::vec4(24, 20, 24, 28));
  EXPECT_FLOAT_EQ(slices.at("button").pixels_per_unit, 2.0f);
  EXPECT_FLOAT_EQ(slices.at("panel").pixels_per_unit, 1.0f);

  struct Bad {
    const char* body;
    const char* says;
  };
  for (const Bad& bad : {Bad{"{", "not valid JSON"}, Bad{R"({"slice": {}})", "no \"slices\""},
                         Bad{R"({"slices": {"tab": {"border": [1, 2, 3]}}})", "slice 'tab' needs a \"border\""},
                         Bad{R"({"slices": {"tab": {"border": [1, -2, 3, 4]}}})", "slice 'tab' border 1"},
                         Bad{R"({"slices": {"tab": {"border": [1, 2, 3, 4], "pixels_per_unit": 0}}})", "pixels_per_unit"}}) {
    std::unordered_map<std::string, SliceBorder> out;
    const Status s = read(bad.body, out);
    EXPECT_FALSE(s.ok) << bad.body;
    EXPECT_THAT(s.message, HasSubstr(bad.says)) << bad.body;
    EXPECT_THAT(s.message, HasSubstr(file.string())) << bad.body;
  }
  std::filesystem::remove(file);
}

struct FitCase {
  const char* what;
  const char* text;
  float size;
  glm::vec2 box;
  ui::TextOverflow overflow;
  bool rtl;
  const char* expect_text;
  float expect_size;
};

class FitTextTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitTextTest, FitsItsBox) {
  const FitCase& c = GetParam();
  const FittedText f = fit_text(c.text, c.size, c.box, c.overflow, c.rtl, kMeasure, kBreaks);
  EXPECT_EQ(f.text, c.expect_text) << c.what;
  EXPECT_NEAR(f.font_size, c.expect_size, 0.01f) << c.what;
  EXPECT_EQ(f.block, fake_measure(f.text, f.font_size)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitTextTest,
    testing::Values(
        FitCase{"fits as it is", "Store", 10, {60, 12}, ui::TextOverflow::kWrap, false, "Store", 10},
        FitCase{"spills when told to", "Obtenir des pièces", 10, {100, 40}, ui::TextOverflow::kOverflow, false,
                "Obtenir des pièces", 10},
        // Two lines of 12 need 24 pixels of height: a 30-pixel box has them.
        FitCase{"wraps in a tall box", "Obtenir des pièces", 10, {120, 30}, ui::TextOverflow::kWrap, false,
                "Obtenir des\npièces", 10},
        // A one-line box shrinks the caption instead: 19 bytes need 0.93^2 of the size in 165.
        FitCase{"shrinks in a one-line box", "Obtenir des pièces", 10, {165, 14}, ui::TextOverflow::kWrap, false,
                "Obtenir des pièces", 8.649f},
        FitCase{"shrink keeps one line", "Obtenir des pièces", 10, {165, 60}, ui::TextOverflow::kShrink, false,
                "Obtenir des pièces", 8.649f},
        // Too long even at the floor: drawn at the floor and left to spill.
        FitCase{"stops at the floor", "Unleash the Beast", 10, {40, 12}, ui::TextOverflow::kShrink, false,
                "Unleash the Beast", 5.596f},
        // Visual-order right-to-left text reads from its end: the first line is the right part.
        FitCase{"right to left fills from the end", "ccc bbb aaa", 10, {75, 40}, ui::TextOverflow::kWrap, true,
                "bbb aaa\nccc", 10}));

TEST(FitText, LinesKeepTheirOwnBreaksAndLongWordsStayWhole) {
  EXPECT_THAT(wrap_lines("one two\nthree", 10, 45, false, kMeasure, kBreaks), ElementsAre("one", "two", "three"));
  EXPECT_THAT(wrap_lines("a enormousword b", 10, 40, false, kMeasure, kBreaks), ElementsAre("a", "enormousword", "b"));
}

TEST(FitText, TheCacheMeasuresACaptionOnceUntilItChanges) {
  int calls = 0;
  const MeasureText counting = [&](std::string_view t, float s) {
    ++calls;
    return fake_measure(t, s);
  };
  TextFitCache cache;
  ui::DrawCommand d;
  d.kind = ui::DrawKind::kText;
  d.text = "Continue";
  d.font_size = 10;
  d.rect = {0, 0, 200, 20};
  cache.fit(d, "", counting, kBreaks);
  const int first = calls;
  for (int frame = 0; frame < 10; ++frame) cache.fit(d, "", counting, kBreaks);
  EXPECT_EQ(calls, first);
  d.text = "Continuer";
  cache.fit(d, "", counting, kBreaks);
  EXPECT_GT(calls, first);
  EXPECT_EQ(cache.size(), 2u);
}

}  // namespace
}  // namespace hf::scene
