// The 2D overlay: rectangles, pictures with fills, text in three scripts, and read-back.

#include <cstdio>
#include <filesystem>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Static, so it cannot clash with a library that compiles its own copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "render_fixture.h"

namespace hf::test {
namespace {

// Sky, fog and sun are all zero, so a pixel the overlay does not touch reads as black and whatever
// is bright was drawn by the test.
Environment black_sky() {
  Environment env;
  env.sky_zenith = env.sky_horizon = env.sky_ground = env.fog_color = {0, 0, 0};
  env.sun_color = {0, 0, 0};
  return env;
}

// Bounding box and count of pixels brighter than the background inside `area`.
struct Ink {
  int count = 0;
  // The minimums start above and the maximums below any pixel position, so the first bright pixel
  // sets all four. With no ink they keep these values, so check the count before using the box.
  int min_x = 1 << 30, max_x = -1, min_y = 1 << 30, max_y = -1;
};
Ink ink_in(const Image& image, Rect area) {
  Ink ink;
  // The area is cut to the image, and its right and bottom edges are exclusive. Fractions are
  // dropped: x 20 with a width of 100.6 stops before column 120.
  for (int y = std::max(0, int(area.y)); y < std::min(image.height, int(area.y + area.height)); ++y) {
    for (int x = std::max(0, int(area.x)); x < std::min(image.width, int(area.x + area.width)); ++x) {
      const glm::u8vec4 p = image.pixel(x, y);
      // The three channels must add up to more than 300, so white text counts but pure red, at
      // most 255, never does.
      if (p.r + p.g + p.b > 3 * 100) {
        ++ink.count;
        ink.min_x = std::min(ink.min_x, x);
        ink.max_x = std::max(ink.max_x, x);
        ink.min_y = std::min(ink.min_y, y);
        ink.max_y = std::max(ink.max_y, y);
      }
    }
  }
  return ink;
}

class OverlayTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // A skip or a fatal failure only returns from the base set-up, not from this function, and
    // renderer_ may still be null then.
    if (IsSkipped() || HasFatalFailure()) return;
    renderer_->set_environment(black_sky());
  }
  // Runs one whole frame around the overlay calls and reads it back before anything is presented,
  // since a presented frame can no longer be read.
  Image frame(const std::function<void()>& draw) {
    renderer_->begin_frame(Camera{});
    draw();
    renderer_->end_frame();
    return renderer_->read_pixels();
  }
};

TEST_F(OverlayTest, RectFillsExactlyItsPixelsInDisplayColour) {
  const Image image = frame([&] {
    // Covers columns 10 to 39 and rows 20 to 59; the checks below take pixels just inside and just
    // outside those edges.
    renderer_->draw_rect({10, 20, 30, 40}, {1.0f, 0.5f, 0.0f, 1.0f});
    renderer_->draw_rect({100, 100, 20, 20}, {1, 1, 1, 1});
    renderer_->draw_rect({100, 100, 20, 20}, {0, 0, 0, 0.5f});  // Later calls draw on top.
  });
  const glm::u8vec4 inside = image.pixel(25, 40);
  EXPECT_EQ(inside.r, 255);
  // 0.5 is a display value, 0.5 x 255 = 127.5. Taken as linear light and encoded to sRGB it would
  // come out near 188.
  EXPECT_NEAR(inside.g, 128, 1);
  EXPECT_EQ(inside.b, 0);
  EXPECT_EQ(image.pixel(10, 20).r, 255);
  EXPECT_EQ(image.pixel(39, 59).r, 255);
  EXPECT_EQ(image.pixel(9, 20).r, 0);
  EXPECT_EQ(image.pixel(40, 30).r, 0);
  EXPECT_EQ(image.pixel(20, 60).r, 0);
  // Half-transparent black over white leaves half of 255, which also shows that the later
  // rectangle lies on top.
  EXPECT_NEAR(image.pixel(110, 110).g, 128, 1);
  // Blending must leave the frame's own alpha opaque.
  EXPECT_EQ(image.pixel(110, 110).a, 255);
}

TEST_F(OverlayTest, ImageFillsCutThePictureAsAsked) {
  // Top half red, bottom half blue: shows the picture is the right way up.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool top = y < 2;
      pixels.insert(pixels.end(), {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255), 255});
    }
  }
  const TextureResult tex = renderer_->create_texture(4, 4, pixels.data(), pixels.size());
  ASSERT_TRUE(tex.ok()) << tex.error();
  EXPECT_EQ(renderer_->texture_size(tex.value()), glm::ivec2(4, 4));

  struct Case {
    const char* name;
    float fill;
    FillMode mode;
    bool top_left, top_right, bottom_left, bottom_right;
  };
  // A horizontal fill grows from the left and a vertical one from the bottom. A radial fill starts
  // at twelve o'clock and runs clockwise: a quarter shows only the top right, three quarters leave
  // out only the top left.
  const Case cases[] = {
      {"full", 1.0f, FillMode::kHorizontal, true, true, true, true},
      {"horizontal half", 0.5f, FillMode::kHorizontal, true, false, true, false},
      {"vertical half", 0.5f, FillMode::kVertical, false, false, true, true},
      {"radial quarter", 0.25f, FillMode::kRadial, false, true, false, false},
      {"radial three quarters", 0.75f, FillMode::kRadial, false, true, true, true},
      {"empty", 0.0f, FillMode::kHorizontal, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = frame([&] {
      renderer_->draw_image({100, 50, 100, 100}, Sprite{tex.value()}, {1, 1, 1, 1}, c.fill, c.mode);
    });
    // The picture covers columns 100 to 199 and rows 50 to 149. The four points sampled are the
    // middles of its quarters, well away from where a fill cuts, and red or blue there means
    // drawn.
    const auto drawn = [&](int x, int y) { const glm::u8vec4 p = image.pixel(x, y); return p.r > 200 || p.b > 200; };
    EXPECT_EQ(drawn(125, 75), c.top_left);
    EXPECT_EQ(drawn(175, 75), c.top_right);
    EXPECT_EQ(drawn(125, 125), c.bottom_left);
    EXPECT_EQ(drawn(175, 125), c.bottom_right);
    if (c.top_left) {
      EXPECT_GT(image.pixel(125, 75).r, 200) << "top of the picture is red";
    }
    if (c.bottom_left) {
      EXPECT_GT(image.pixel(125, 125).b, 200) << "bottom of the picture is blue";
    }
  }

  // A sprite is a part of its texture, and the colour multiplies it.
  const Image part = frame([&] {
    // The part starts half way down the texture, so only blue shows, and 255 x 0.5 gives 128.
    renderer_->draw_image({0, 0, 40, 40}, Sprite{tex.value(), {0, 0.5f, 1, 1}}, {0.5f, 0.5f, 0.5f, 1});
  });
  EXPECT_NEAR(part.pixel(20, 20).b, 128, 1);
  EXPECT_EQ(part.pixel(20, 20).r, 0);
}

TEST_F(OverlayTest, BadTexturesAreRefusedAndStaleOnesSkipped) {
  // Twelve bytes, enough for three RGBA pixels.
  const std::vector<uint8_t> three(3 * 4, 255);
  struct Case {
    int w, h;
    size_t bytes;
    const char* message;
  };
  // A side of zero, a buffer of 12 bytes where 2 x 2 x 4 = 16 are needed, and a side of 1048576.
  // The last also has too few bytes, yet its message must speak of the size, so the size is judged
  // before the byte count.
  for (const Case c : {Case{0, 3, 0, "0x3"}, Case{2, 2, 12, "needs 16 RGBA bytes, got 12"},
                       Case{1 << 20, 1, 12, "outside"}}) {
    const TextureResult r = renderer_->create_texture(c.w, c.h, three.data(), c.bytes);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
  }
  const TextureResult ok = renderer_->create_texture(1, 3, three.data(), three.size());
  ASSERT_TRUE(ok.ok());
  renderer_->destroy_texture(ok.value());
  // The handle was valid once but its texture is gone: the draw is counted as dropped and leaves
  // the background black.
  const Image image = frame([&] { renderer_->draw_image({0, 0, 50, 50}, Sprite{ok.value()}); });
  EXPECT_EQ(renderer_->stats().dropped, 1);
  EXPECT_EQ(image.pixel(10, 10).r, 0);
}

TEST_F(OverlayTest, TextOfEachScriptLeavesGlyphs) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"latin", "Huntfall 42"},
      {"arabic", "\xEF\xBA\x8E\xEF\xBA\x92\xEF\xBA\xA3\xEF\xBA\xAE\xEF\xBB\xA3"},  // Shaped, display order.
      {"chinese", "\xE7\x8C\x8E\xE4\xBA\xBA\xE6\xB8\xB8\xE6\x88\x8F"},              // 猎人游戏
      {"japanese", "\xE3\x83\x8F\xE3\x83\xB3\xE3\x83\x88"},                         // ハント
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec2 size = renderer_->measure_text(c.text, 32.0f);
    EXPECT_GT(size.x, 30.0f);
    EXPECT_GT(size.y, 30.0f);
    const Image image = frame([&] { renderer_->draw_text(c.text, {20, 40}, 32.0f, {1, 1, 1, 1}); });
    // The position given to draw_text is the top left of the block, so together with the measured
    // size it gives the box the glyphs must stay in.
    const Ink inside = ink_in(image, {20, 40, size.x, size.y});
    // Counting the whole frame as well catches glyph parts that spill out of the box: the two
    // counts agree only when there are none.
    const Ink everywhere = ink_in(image, {0, 0, float(kWidth), float(kHeight)});
    EXPECT_GT(inside.count, 80) << "glyph pixels expected";
    EXPECT_EQ(everywhere.count, inside.count) << "nothing drawn outside the measured block";
  }
}

TEST_F(OverlayTest, TextAlignsOnItsAnchor) {
  struct Case {
    TextAlign align;
    float anchor_x;
  };
  // The anchors leave room for the whole string in a frame 320 pixels wide; a string cut off at
  // the edge would give a false ink box.
  for (const Case c : {Case{TextAlign::kLeft, 40}, Case{TextAlign::kCenter, 160}, Case{TextAlign::kRight, 300}}) {
    SCOPED_TRACE(static_cast<int>(c.align));
    const Image image = frame([&] { renderer_->draw_text("Wide Hunt", {c.anchor_x, 100}, 24.0f, {1, 1, 1, 1}, c.align); });
    const Ink ink = ink_in(image, {0, 0, float(kWidth), float(kHeight)});
    ASSERT_GT(ink.count, 0);
    // The anchor's y is the top of the text in every alignment, so no ink may lie above row 100.
    EXPECT_GE(ink.min_y, 100);
    // The ink box is compared with the anchor by its left edge, middle or right edge. The few
    // pixels of tolerance allow for the blank margin glyphs carry beside their ink.
    switch (c.align) {
      case TextAlign::kLeft: EXPECT_NEAR(ink.min_x, c.anchor_x, 4); break;
      case TextAlign::kCenter: EXPECT_NEAR((ink.min_x + ink.max_x) / 2.0f, c.anchor_x, 3); break;
      case TextAlign::kRight: EXPECT_NEAR(ink.max_x, c.anchor_x, 4); break;
    }
  }
}

TEST_F(OverlayTest, TextColourAndFadeApply) {
  const Image image = frame([&] {
    renderer_->draw_text("IIII", {20, 20}, 48.0f, {1, 0, 0, 1});
    renderer_->draw_text("IIII", {20, 120}, 48.0f, {1, 0, 0, 0.5f});
  });
  int solid = 0;
  int faded = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const glm::u8vec4 p = image.pixel(x, y);
      // Red text on black may not bring in any green, not even on the soft edges of the glyphs.
      EXPECT_EQ(p.g, 0);
      // Row 100 separates the two strings. The brightest pixel of each is taken because glyph
      // edges are only partly covered and so dimmer than the colour asked for.
      if (y < 100) solid = std::max<int>(solid, p.r);
      else faded = std::max<int>(faded, p.r);
    }
  }
  EXPECT_EQ(solid, 255);
  EXPECT_NEAR(faded, 128, 2);
}

TEST_F(OverlayTest, SavePngWritesTheFrame) {
  frame([&] { renderer_->draw_rect({0, 0, 50, 30}, {0.2f, 0.4f, 0.6f, 1}); });
  // The frame has not been presented yet, so reading it again gives the same pixels that save_png
  // is about to write.
  const Image shown = renderer_->read_pixels();
  const std::string path = ::testing::TempDir() + "hf_render_save_png_test.png";
  const Status saved = renderer_->save_png(path);
  ASSERT_TRUE(saved.ok) << saved.message;

  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes stb return RGBA whatever the file holds, so the buffer has the
  // same layout as the frame's pixels.
  stbi_uc* loaded = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(loaded, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  // A byte for byte comparison also catches a picture saved upside down or with its channels
  // swapped.
  EXPECT_TRUE(std::equal(loaded, loaded + shown.rgba.size(), shown.rgba.begin()));
  stbi_image_free(loaded);
  std::remove(path.c_str());

  // The directory does not exist, so the write must fail, and the message must name the path.
  const Status bad = renderer_->save_png("/nonexistent-dir/frame.png");
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.message.find("/nonexistent-dir/frame.png"), std::string::npos) << bad.message;
}

TEST_F(OverlayTest, ABackdropThatFillsTheFrameHidesTheScene) {
  renderer_->set_environment(Environment{});  // A blue sky that would show.
  const MeshHandle cube = upload(make_cube(1.0f, {1, 0, 0, 1}));
  std::vector<uint8_t> green(4 * 4 * 4, 255);
  // Clears red and blue in each pixel and leaves green and alpha at 255.
  for (size_t i = 0; i < green.size(); i += 4) green[i] = green[i + 2] = 0;
  const TextureHandle backdrop = renderer_->create_texture(4, 4, green.data(), green.size()).value();
  ASSERT_TRUE(backdrop.valid());
  const Rect full{0, 0, float(kWidth), float(kHeight)};
  struct Case {
    const char* what;
    std::function<void()> backdrop;
    bool scene_drawn;
    glm::u8vec4 corner;  // A pixel the backdrop covers and nothing else does.
  };
  // Only an opaque overlay item that covers every pixel may stand in for the scene. The
  // half-transparent one lets the sky through, so its corner has no fixed colour and is left
  // unchecked by an alpha of 0. The last stops one row short, at 239 of 240, so the scene is still
  // needed. 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
  const Case cases[] = {
      {"a plain rectangle", [&] { renderer_->draw_rect(full, {0.2f, 0.4f, 0.6f, 1}); }, false, {51, 102, 153, 255}},
      {"an opaque picture", [&] { renderer_->draw_image(full, Sprite{backdrop}); }, false, {0, 255, 0, 255}},
      {"a see-through rectangle", [&] { renderer_->draw_rect(full, {0.2f, 0.4f, 0.6f, 0.5f}); }, true, {0, 0, 0, 0}},
      {"a rectangle short of the edge", [&] { renderer_->draw_rect({0, 0, float(kWidth), kHeight - 1.0f}, {1, 1, 1, 1}); },
       true, {255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    renderer_->begin_frame(Camera::look_at({0, 0, 3}, {0, 0, 0}));
    // The mesh is submitted before the backdrop, so whether it is drawn can only be settled once
    // the overlay calls are known as well.
    renderer_->draw(cube, glm::mat4(1.0f));
    c.backdrop();
    renderer_->draw_rect({kWidth - 20.0f, kHeight - 20.0f, 10, 10}, {1, 1, 0, 1});  // Widgets still draw on top.
    renderer_->end_frame();
    const Image image = renderer_->read_pixels();
    EXPECT_EQ(renderer_->stats().meshes > 0, c.scene_drawn);
    if (c.corner.a != 0) {
      EXPECT_EQ(image.pixel(4, 4), c.corner);
    }
    EXPECT_EQ(image.pixel(kWidth - 15, kHeight - 15), glm::u8vec4(255, 255, 0, 255));
  }
}

TEST_F(OverlayTest, StringsAndRectanglesShareDraws) {
  const Image image = frame([&] {
    // Rectangles and strings alternate, so they can share one draw only if switching between the
    // two kinds does not break the batch.
    for (int i = 0; i < 12; ++i) {
      renderer_->draw_rect({float(i * 26), 200, 20, 20}, {0.1f, 0.1f, 0.9f, 0.8f});
      renderer_->draw_text(std::to_string(i * 7), {float(i * 26), 10 + float(i % 3) * 40}, 20.0f, {1, 1, 1, 1});
    }
  });
  // Twelve rectangles and twelve strings: a string counts as one quad however many digits it has.
  EXPECT_EQ(renderer_->stats().overlay_quads, 24);
  EXPECT_LE(renderer_->stats().gl_draw_calls, 3) << "the sky's two draws and one batch of the overlay";
  EXPECT_GT(ink_in(image, {0, 0, float(kWidth), 150}).count, 100) << "the strings show";
  // 0.9 blue at 0.8 alpha over black gives about 184.
  EXPECT_GT(image.pixel(5, 205).b, 150) << "so do the rectangles";
}

TEST_F(OverlayTest, StringsStayRightWhenTheirAtlasPageFillsUp) {
  RendererConfig config;
  config.text_cache_texels = 1024 * 1024;  // One atlas page.
  recreate(config);
  // The new renderer does not carry over the environment that SetUp gave the old one.
  renderer_->set_environment(black_sky());
  // Each frame puts new 160-pixel strings on the atlas, so its pages fill within a few frames
  // and are emptied for the next; a string drawn in every frame must come out the same each time.
  Ink first;
  for (int f = 0; f < 20; ++f) {
    SCOPED_TRACE(f);
    const Image image = frame([&] {
      renderer_->draw_text("HUD", {10, 10}, 40.0f, {1, 1, 1, 1});
      // f * 100 + k never repeats over the frames, so each of these strings is new to the atlas.
      // At 0.02 alpha they add about 5 of 255 in red and sit at row 200, so they cannot count as
      // ink in the top 60 rows.
      for (int k = 0; k < 10; ++k) renderer_->draw_text(std::to_string(f * 100 + k), {10, 200}, 160.0f, {1, 0, 0, 0.02f});
    });
    const Ink ink = ink_in(image, {0, 0, float(kWidth), 60});
    if (f == 0) first = ink;
    EXPECT_GT(ink.count, 50);
    EXPECT_EQ(ink.count, first.count) << "the string's pixels do not change as the page is reused";
  }
}

TEST_F(OverlayTest, SmallPicturesShareTheAtlasAndKeepTheirEdges) {
  // Three small pictures and a string: one draw. A 4x4 picture drawn sixteen times larger is
  // solid to its very edge, as a texture of its own would be.
  std::vector<TextureHandle> pictures;
  for (const glm::u8vec4 c : {glm::u8vec4(255, 0, 0, 255), glm::u8vec4(0, 255, 0, 255), glm::u8vec4(0, 0, 255, 255)}) {
    std::vector<uint8_t> px;
    for (int i = 0; i < 16; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    pictures.push_back(renderer_->create_texture(4, 4, px.data(), px.size()).value());
    ASSERT_TRUE(pictures.back().valid());
  }
  const Image image = frame([&] {
    // The left edges are at 10, 80 and 150, with 6 pixels of black between the pictures.
    for (size_t i = 0; i < pictures.size(); ++i) renderer_->draw_image({10.0f + 70.0f * float(i), 100, 64, 64}, Sprite{pictures[i]});
    renderer_->draw_text("12", {10, 10}, 30.0f, {1, 1, 1, 1});
  });
  EXPECT_LE(renderer_->stats().gl_draw_calls, 3) << "the sky's two draws and one batch of the overlay";
  // Three corners and an inner point of the red picture, which covers columns 10 to 73 and rows
  // 100 to 163. Filtering that mixed in neighbouring atlas texels would show first at the corners.
  for (const glm::ivec2 at : {glm::ivec2(10, 100), glm::ivec2(73, 163), glm::ivec2(10, 163), glm::ivec2(40, 130)})
    EXPECT_EQ(image.pixel(at.x, at.y), glm::u8vec4(255, 0, 0, 255)) << at.x << ", " << at.y;
  EXPECT_EQ(image.pixel(9, 130), glm::u8vec4(0, 0, 0, 255)) << "nothing bleeds out of it";
  EXPECT_EQ(image.pixel(110, 130), glm::u8vec4(0, 255, 0, 255));
  EXPECT_EQ(image.pixel(180, 130), glm::u8vec4(0, 0, 255, 255));
}

TEST_F(OverlayTest, APresentedFrameCannotBeReadBack) {
  frame([&] { renderer_->draw_rect({0, 0, 50, 30}, {0.2f, 0.4f, 0.6f, 1}); });
  // Readable before presenting, so the empty image below can only come from present().
  EXPECT_EQ(renderer_->read_pixels().width, kWidth);
  window_->present();
  EXPECT_EQ(renderer_->read_pixels().width, 0) << "the back buffer holds nothing finished any more";
  const Status saved = renderer_->save_png(::testing::TempDir() + "hf_presented.png");
  EXPECT_FALSE(saved.ok);
  EXPECT_NE(saved.message.find("no frame is waiting"), std::string::npos) << saved.message;
}

}  // namespace
}  // namespace hf::test
