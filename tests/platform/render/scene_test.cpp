// The 3D pass: sky, sun lighting, shadows, fog, tint and both camera kinds, checked on pixels.

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render_fixture.h"

namespace hf::test {
namespace {

// The sum of the three channels, from 0 for black to 765 for white.
int brightness(glm::u8vec4 p) { return p.r + p.g + p.b; }

TEST_F(RenderTest, LitCubeUnderSkyIsBrighterOnTheSunSide) {
  Environment env;
  // Points towards the sun, here mostly along +x, which is on the right of the picture.
  env.sun_direction = {1.0f, 0.4f, 0.3f};
  // Fog begins far behind the cube, which is 3 m away, so it cannot change the colours compared
  // here.
  env.fog_start = 100.0f;
  env.fog_end = 500.0f;
  renderer_->set_environment(env);
  const MeshHandle cube = upload(make_cube(1.0f, {0.8f, 0.1f, 0.1f, 1.0f}));
  const Camera camera = Camera::look_at({0, 0, 3}, {0, 0, 0});

  renderer_->begin_frame(camera);
  // Turned 45 degrees so the camera sees one face towards the sun and one away from it.
  renderer_->draw(cube, glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 1, 0)));
  renderer_->end_frame();
  const Image image = renderer_->read_pixels();
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);

  const glm::u8vec4 top = image.pixel(kWidth / 2, 2);
  EXPECT_GT(top.b, top.r + 40) << "sky at the top should be blue";
  // A level camera puts the horizon at the middle row, 120, so row 60 is about half way between it
  // and the top.
  const glm::u8vec4 near_horizon = image.pixel(kWidth / 2, kHeight / 2 - 60);
  EXPECT_GT(brightness(near_horizon), brightness(top)) << "the sky should pale towards the horizon";

  const glm::u8vec4 centre = image.pixel(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, centre.g + 60);
  EXPECT_GT(centre.r, centre.b + 60);
  // Turned, the cube has an edge towards the camera and a face sloping back on either side.
  // Against the sun direction the right face's normal gives 0.71 x 1.0 + 0.71 x 0.3 = 0.92, the
  // left one -0.71 + 0.21 = -0.5, so only the right one is lit by the sun. Only the x of each
  // projected point is used; the row is the middle one.
  const glm::u8vec4 sun_side = image.pixel(to_pixel(camera, {0.3f, 0, 0.45f}).x, kHeight / 2);
  const glm::u8vec4 shade_side = image.pixel(to_pixel(camera, {-0.3f, 0, 0.45f}).x, kHeight / 2);
  EXPECT_GT(sun_side.r, shade_side.r + 40) << "sun side " << int(sun_side.r) << ", shade side " << int(shade_side.r);
  EXPECT_EQ(centre.a, 255);
}

// The sky's colour is worked out at the vertices of a dome except in a cap about the sun: the
// disc must sit where the sun is, and the sky must run smoothly through the cap's rim and the
// horizon, with no seam, hole or step where the dome's rings and segments meet.
TEST_F(RenderTest, TheSunIsADiscWhereItIsInASkyWithNoSeams) {
  Environment env;
  // Normalised because it also serves as the point the camera at the origin looks at.
  env.sun_direction = glm::normalize(glm::vec3(0.3f, 0.35f, -1.0f));
  renderer_->set_environment(env);
  // Draws a frame with no meshes, so each pixel read back is sky.
  const auto sky = [&](glm::vec3 towards) {
    renderer_->begin_frame(Camera::look_at({0, 0, 0}, towards));
    renderer_->end_frame();
    return renderer_->read_pixels();
  };
  // Walks `count` pixels from `from` and returns the largest change in any one channel between
  // neighbours. The last pixel read is count - 1 steps on, so callers pick a count that ends
  // inside the image: from column 166, 154 pixels end at 319.
  const auto largest_step = [](const Image& image, glm::ivec2 from, glm::ivec2 step, int count) {
    int largest = 0;
    for (int i = 0; i + 1 < count; ++i) {
      const glm::u8vec4 a = image.pixel(from.x + step.x * i, from.y + step.y * i);
      const glm::u8vec4 b = image.pixel(from.x + step.x * (i + 1), from.y + step.y * (i + 1));
      for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(a[c]) - int(b[c])));
    }
    return largest;
  };

  const Image facing = sky(env.sun_direction);
  // Looking straight at the sun puts it at the centre of the image, and a sum over 720 of 765 is
  // nearly white.
  EXPECT_GT(brightness(facing.pixel(kWidth / 2, kHeight / 2)), 720) << "the sun's disc in the middle";
  // From just outside the disc (1.5 degrees, about 4 pixels here) to the screen's edge, across the
  // cap's rim and the dome beyond; and down through the horizon, where the haze peaks.
  EXPECT_LE(largest_step(facing, {kWidth / 2 + 6, kHeight / 2}, {1, 0}, kWidth / 2 - 6), 4);
  // This column runs down through the horizon, where the colour changes faster, so it is allowed
  // twice the step.
  EXPECT_LE(largest_step(facing, {kWidth / 2, kHeight / 2 + 6}, {0, 1}, kHeight / 2 - 6), 8);
  EXPECT_LE(largest_step(facing, {0, 20}, {1, 0}, kWidth), 4) << "a row above the sun";

  // The sun stands above the horizon, so the opposite direction looks below it and covers the
  // lower part of the dome too.
  const Image away = sky(-env.sun_direction);
  EXPECT_LT(brightness(away.pixel(kWidth / 2, kHeight / 2)), 600) << "no sun behind the camera";
  EXPECT_LE(largest_step(away, {0, kHeight / 2}, {1, 0}, kWidth), 4);
}

TEST_F(RenderTest, CubeCastsShadowOnTheGround) {
  Environment env;
  // Almost overhead, so the shadow falls nearly straight below the cube.
  env.sun_direction = {0.1f, 1.0f, 0.05f};
  const MeshHandle ground = upload(make_ground(20.0f, {0.6f, 0.6f, 0.6f, 1.0f}));
  const MeshHandle cube = upload(make_cube(1.0f, {0.2f, 0.5f, 0.9f, 1.0f}));
  const Camera camera = Camera::look_at({0, 6, 8}, {0, 0, 0});

  // Draws the same scene with shadows on or off and returns the brightness of a ground point under
  // the cube and of one in the open.
  const auto ground_pair = [&](bool shadows) {
    env.shadows = shadows;
    renderer_->set_environment(env);
    renderer_->begin_frame(camera);
    renderer_->draw(ground, glm::mat4(1.0f));
    // The cube floats with its underside at 1 m, and through that gap the camera can see the
    // ground beneath it.
    renderer_->draw(cube, glm::translate(glm::mat4(1.0f), {0, 1.5f, 0}));
    renderer_->end_frame();
    const Image image = renderer_->read_pixels();
    // From here towards the sun, x has grown from 0.15 to 0.25 at a height of 1 m, well within the
    // cube's half side of 0.5, so the point is in full shadow rather than on its edge.
    const glm::ivec2 under = to_pixel(camera, {0.15f, 0, 0.08f});
    const glm::ivec2 open = to_pixel(camera, {3.0f, 0, 2.0f});
    return std::pair{brightness(image.pixel(under.x, under.y)), brightness(image.pixel(open.x, open.y))};
  };
  const auto [shadowed, lit] = ground_pair(true);
  EXPECT_LT(shadowed, lit - 90) << "ground under the cube should be in shadow";
  // The same two points without shadows: if they now match, the difference above came from the
  // shadow and not from the angle or the place.
  const auto [unshadowed, lit_again] = ground_pair(false);
  EXPECT_NEAR(unshadowed, lit_again, 6) << "without shadows the ground is evenly lit";
}

TEST_F(RenderTest, FogFadesDistantMeshesIntoTheFogColour) {
  Environment env;
  env.shadows = false;
  env.fog_start = 10.0f;
  env.fog_end = 50.0f;
  env.fog_color = {0.2f, 0.6f, 0.2f};
  env.sky_horizon = {0.9f, 0.1f, 0.9f};  // Far from the fog colour, so sky cannot pass for fog.
  renderer_->set_environment(env);
  const MeshHandle cube = upload(make_cube(1.0f, {0.9f, 0.05f, 0.05f, 1.0f}));
  const Camera camera = Camera::look_at({0, 0, 0}, {0, 0, -1});
  // sRGB of the fog colour above.
  const glm::ivec3 fog(124, 203, 124);

  struct Case {
    float distance;
    bool expect_fog;
  };
  // One distance before the fog starts at 10 and two beyond its end at 50.
  for (const Case c : {Case{5.0f, false}, Case{60.0f, true}, Case{200.0f, true}}) {
    SCOPED_TRACE(c.distance);
    renderer_->begin_frame(camera);
    // Scaled with distance so the cube covers the centre pixel wherever it is.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), {0, 0, -c.distance});
    // Scaling after the translation in the product keeps the cube centred at its distance. At 60 m
    // it is 18 m wide with its near face at 51 m, just past the fog's end; a larger factor would
    // bring that face back into partial fog.
    m = glm::scale(m, glm::vec3(c.distance * 0.3f));
    renderer_->draw(cube, m);
    renderer_->end_frame();
    const glm::u8vec4 p = renderer_->read_pixels().pixel(kWidth / 2, kHeight / 2);
    if (c.expect_fog) {
      EXPECT_NEAR(p.r, fog.r, 3);
      EXPECT_NEAR(p.g, fog.g, 3);
      EXPECT_NEAR(p.b, fog.b, 3);
    } else {
      EXPECT_GT(p.r, p.g + 80) << "a near cube keeps its own colour";
    }
  }
}

TEST_F(RenderTest, TintMultipliesColourAndAlphaSeesThrough) {
  Environment env;
  env.shadows = false;
  renderer_->set_environment(env);
  const MeshHandle cube = upload(make_cube(1.0f, {1, 1, 1, 1}));
  const Camera camera = Camera::look_at({0, 0, 2.5f}, {0, 0, 0});
  // Returns the centre pixel for a tint. An alpha of zero draws no mesh at all, which gives the
  // bare sky to compare with.
  const auto centre_with = [&](glm::vec4 tint) {
    renderer_->begin_frame(camera);
    if (tint.a > 0.0f) renderer_->draw(cube, glm::mat4(1.0f), tint);
    renderer_->end_frame();
    return renderer_->read_pixels().pixel(kWidth / 2, kHeight / 2);
  };
  const glm::u8vec4 green = centre_with({0, 1, 0, 1});
  // The cube is white, so a green tint must leave next to no red or blue.
  EXPECT_LT(green.r, 10);
  EXPECT_GT(green.g, 100);
  EXPECT_LT(green.b, 10);
  const glm::u8vec4 sky = centre_with({0, 0, 0, 0});
  const glm::u8vec4 half = centre_with({0, 1, 0, 0.5f});
  EXPECT_GT(half.b, green.b + 40) << "half see-through shows the sky behind it";
  // The blue must lie between the solid cube's and the bare sky's, so the sky shows through but is
  // dimmed.
  EXPECT_LT(half.b, sky.b);
}

TEST_F(RenderTest, OrthographicCameraShowsTrueSizes) {
  renderer_->set_environment(unlit_environment());
  const MeshHandle cube = upload(make_cube(2.0f, {1, 1, 1, 1}));
  // Looking straight down, an up vector along y would be parallel to the view and give no
  // orientation, so -z is made the top of the picture.
  Camera camera = Camera::look_at({0, 10, 0}, {0, 0, 0}, {0, 0, -1});
  camera.projection = Projection::kOrthographic;
  camera.ortho_size = 5.0f;  // 10 m of view height over 240 px: the 2 m cube is 48 px square.
  renderer_->begin_frame(camera);
  renderer_->draw(cube, glm::mat4(1.0f));
  renderer_->end_frame();
  const Image image = renderer_->read_pixels();
  int across = 0;
  int down = 0;
  // The cube is white on black here, so counting bright pixels along the middle row and the middle
  // column measures its width and height.
  for (int x = 0; x < kWidth; ++x) across += image.pixel(x, kHeight / 2).r > 128;
  for (int y = 0; y < kHeight; ++y) down += image.pixel(kWidth / 2, y).r > 128;
  EXPECT_NEAR(across, 48, 2);
  EXPECT_NEAR(down, 48, 2);
}

TEST_F(RenderTest, BadMeshesAreRefusedWithAReason) {
  struct Case {
    const char* name;
    MeshData mesh;
    const char* message;
  };
  MeshData cube = make_cube(1.0f, {1, 1, 1, 1});
  MeshData past_end = cube;
  // The cube has 24 vertices, so 24 is the first index out of range.
  past_end.indices[7] = 24;
  MeshData ragged = cube;
  // Leaves 35 of 36 indices, which do not make whole triangles.
  ragged.indices.pop_back();
  MeshData not_finite = cube;
  not_finite.vertices[3].position.y = std::numeric_limits<float>::quiet_NaN();
  // Each mesh has a single fault, and its message must say which count, index or vertex is wrong,
  // not just that the upload failed.
  const Case cases[] = {
      {"empty", MeshData{}, "0 vertices"},
      {"index past end", past_end, "index 24 (at position 7)"},
      {"ragged", ragged, "35 is not a whole number"},
      {"nan", not_finite, "vertex 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshResult r = renderer_->upload_mesh(c.mesh);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
  }
}

TEST_F(RenderTest, StaleMeshHandlesAreSkipped) {
  const MeshHandle cube = upload(make_cube(1.0f, {1, 0, 0, 1}));
  renderer_->destroy_mesh(cube);
  // Taking the freed slot again gives the new mesh the index the old handle still holds, so the
  // index alone cannot show that the old handle is stale.
  const MeshHandle reused = upload(make_cube(1.0f, {0, 1, 0, 1}));
  EXPECT_EQ(reused.index, cube.index) << "the slot is reused";
  renderer_->begin_frame(Camera::look_at({0, 0, 2.5f}, {0, 0, 0}));
  renderer_->draw(cube, glm::mat4(1.0f));
  // A default handle, which never named a mesh, is dropped and counted in the same way.
  renderer_->draw(MeshHandle{}, glm::mat4(1.0f));
  renderer_->end_frame();
  EXPECT_EQ(renderer_->stats().dropped, 2);
  EXPECT_EQ(renderer_->stats().meshes, 0);
  const glm::u8vec4 centre = renderer_->read_pixels().pixel(kWidth / 2, kHeight / 2);
  EXPECT_FALSE(centre.g > centre.r + 50 && centre.g > centre.b + 50)
      << "the old handle must not draw the new, green mesh";
}

TEST_F(RenderTest, MultisampledFrameSmoothsEdgesOnly) {
  const auto render = [&](int samples) {
    RendererConfig config;
    config.msaa_samples = samples;
    // The sample count is part of the configuration a renderer is created with, so each picture
    // needs a renderer of its own, and the light has to be set again on it.
    recreate(config);
    renderer_->set_environment(unlit_environment());
    const MeshHandle cube = upload(make_cube(1.0f, {1, 1, 1, 1}));
    renderer_->begin_frame(Camera::look_at({0, 0, 3}, {0, 0, 0}));
    // Tilted by 0.3 radians so that the edges cross the pixel grid at a slant and cover many
    // pixels only partly.
    renderer_->draw(cube, glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0, 0, 1)));
    renderer_->draw_rect({0, 0, 10, 10}, {0, 1, 0, 1});
    renderer_->end_frame();
    return renderer_->read_pixels();
  };
  // Counts pixels whose red is neither nearly black nor nearly white. The green overlay square has
  // no red, so it adds nothing.
  const auto partial = [](const Image& image) {
    int n = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4) n += image.rgba[i] > 20 && image.rgba[i] < 235;
    return n;
  };
  const Image aliased = render(0);
  const Image smooth = render(4);
  // Inside the cube every sample has the same colour, so multisampling must not change it.
  EXPECT_EQ(smooth.pixel(kWidth / 2, kHeight / 2), aliased.pixel(kWidth / 2, kHeight / 2));
  EXPECT_EQ(smooth.pixel(5, 5), glm::u8vec4(0, 255, 0, 255)) << "the overlay lands on the resolved frame";
  EXPECT_GT(partial(smooth), partial(aliased) + 100) << "a tilted cube's edges gain in-between shades";
}

TEST_F(RenderTest, ManyCopiesOfOneMeshShareOneCallPerPass) {
  const MeshHandle cube = upload(make_cube(0.2f, {1, 1, 1, 1}));
  renderer_->begin_frame(Camera::look_at({0, 0, 5}, {0, 0, 0}));
  for (int i = 0; i < 100; ++i) {
    // A grid of 10 by 10 cubes, 0.2 m wide and 0.3 m apart, that differ only in their matrix.
    renderer_->draw(cube, glm::translate(glm::mat4(1.0f), {float(i % 10) * 0.3f - 1.5f, float(i / 10) * 0.3f - 1.5f, 0}));
  }
  renderer_->end_frame();
  const FrameStats stats = renderer_->stats();
  EXPECT_EQ(stats.meshes, 100);
  // 100 cubes of 12 triangles. The shadow pass draws them too but is not included in this count.
  EXPECT_EQ(stats.triangles, 1200);
  EXPECT_EQ(stats.gl_draw_calls, 4) << "shadow, main and the sky (its dome and the cap about the sun)";
}

}  // namespace
}  // namespace hf::test
