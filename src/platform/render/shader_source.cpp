#include "platform/render/shader_source.h"

namespace hf::shaders {

const char* prefix(bool es) {
  return es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" : "#version 330 core\n";
}

// Shared by the lit passes: display encoding, since vertex colours are linear.
#define HF_GLSL_SRGB                                                                       \
  "vec3 to_srgb(vec3 c) {\n"                                                              \
  "  c = clamp(c, 0.0, 1.0);\n"                                                           \
  "  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));\n" \
  "}\n"

// Low-poly art is flat shaded: every vertex of a face carries the face's normal and colour, so
// lighting a face at its corners is exact and the per-pixel work left is the sun's shadow. On a
// software renderer that is most of the frame's cost: fragments run on every core, vertices on
// one, and a face is a handful of vertices against hundreds of pixels. Fog and the shadow's fade
// vary smoothly over distances far larger than a face, so they interpolate without a visible
// seam. Each vertex hands over its colour in shadow and in sun, already fogged and encoded for
// the display; a pixel only blends the two by how much sun it gets.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
layout(location = 7) in vec3 a_nrm0;
layout(location = 8) in vec3 a_nrm1;
layout(location = 9) in vec3 a_nrm2;
layout(location = 10) in vec4 a_tint;

uniform mat4 u_view_proj;
uniform vec4 u_eye;             // xyz: camera position (w = 1), or towards the camera (w = 0, orthographic)
uniform vec3 u_camera_pos;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;       // start, 1 / (end - start)
#if HF_SHADOWS
uniform mat4 u_shadow_view_proj;
uniform float u_normal_offset;
uniform float u_shadow_distance;
out vec3 v_sun;
out vec3 v_shadow;
#endif
out vec4 v_shade;
)" HF_GLSL_SRGB R"(
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  vec3 n = normalize(mat3(a_nrm0, a_nrm1, a_nrm2) * a_normal);
  // A face seen from behind (a leaf, a ground tile) is lit as its other side. The side of a flat
  // face the camera is on is the same from each of its corners.
  vec3 to_eye = u_eye.xyz - world.xyz * u_eye.w;
  if (dot(n, to_eye) < 0.0) n = -n;
  float ndl = max(dot(n, u_sun_dir), 0.0);
  vec3 base = a_color.rgb * a_tint.rgb;
  vec3 ambient = base * mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
  vec3 sunlit = ambient + base * u_sun_color * ndl;
  float dist = distance(u_camera_pos, world.xyz);
  float fog = clamp((dist - u_fog_range.x) * u_fog_range.y, 0.0, 1.0);
  fog = fog * fog * (3.0 - 2.0 * fog);
#if HF_SHADOWS
  // Towards the end of the shadowed range shadows fade out instead of stopping at a line.
  vec3 shaded = mix(ambient, sunlit, smoothstep(u_shadow_distance * 0.8, u_shadow_distance, dist));
  v_sun = to_srgb(mix(sunlit, u_fog_color, fog));
  // Looking the shadow up a little off the surface, along its normal, keeps flat faces free
  // of acne without a depth bias large enough to detach shadows from their casters.
  vec4 s = u_shadow_view_proj * vec4(world.xyz + n * u_normal_offset, 1.0);
  v_shadow = s.xyz * 0.5 + 0.5;
#else
  vec3 shaded = sunlit;
#endif
  v_shade = vec4(to_srgb(mix(shaded, u_fog_color, fog)), a_color.a * a_tint.a);
  gl_Position = u_view_proj * world;
}
)";

const char* const kMeshFragment = R"(
in vec4 v_shade;
#if HF_SHADOWS
in vec3 v_sun;
in vec3 v_shadow;
uniform sampler2DShadow u_shadow_map;
#endif
layout(location = 0) out vec4 o_color;

void main() {
#if HF_SHADOWS
  // One comparison filtered over the four nearest texels: a soft edge a texel wide. Points
  // outside the map are in sun (the border compares as lit).
  float lit = texture(u_shadow_map, v_shadow);
  o_color = vec4(mix(v_shade.rgb, v_sun, lit), v_shade.a);
#else
  o_color = v_shade;
#endif
}
)";

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
uniform mat4 u_view_proj;
void main() {
  gl_Position = u_view_proj * mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0);
}
)";

const char* const kShadowFragment = R"(
void main() {}
)";

// The sky, in two draws on the far plane, so that they only fill pixels no mesh has drawn. Its
// colour is per-pixel work a software renderer pays on every core, and nearly all of it varies
// slowly with the direction: a dome of directions, dense about the horizon where the haze turns
// sharply, takes its colour at the vertices. Only about the sun, where the disc and the tight
// glow change within a few pixels, does a cap drawn over the dome work the colour out per pixel.
#define HF_GLSL_SKY                                                                        \
  "uniform mat3 u_camera_rot;\n"                                                          \
  "uniform vec2 u_tan_half;\n"    /* x: tan(fov/2) * aspect, y: tan(fov/2) */             \
  "uniform vec3 u_zenith;\n"                                                              \
  "uniform vec3 u_horizon;\n"                                                             \
  "uniform vec3 u_ground;\n"                                                              \
  "uniform vec3 u_fog_color;\n"                                                           \
  "uniform vec3 u_sun_dir;\n"                                                             \
  "uniform vec3 u_sun_color;\n"                                                           \
  "uniform vec2 u_sun_cos;\n"     /* cosines of the disc's outer and inner (solid) radius */ \
  "vec3 sky_color(vec3 dir) {\n"                                                          \
  "  float h = dir.y;\n"                                                                  \
  "  vec3 sky = h >= 0.0 ? mix(u_horizon, u_zenith, sqrt(min(h, 1.0)))\n"                 \
  "                      : mix(u_horizon, u_ground, smoothstep(0.0, 0.15, -h));\n"        \
  /* A band of haze at the horizon in the fog colour, so fogged land meets the sky seamlessly. */ \
  "  sky = mix(sky, u_fog_color, exp(-abs(h) * 14.0) * 0.85);\n"                          \
  "  float cos_a = dot(dir, u_sun_dir);\n"                                                \
  "  float above = smoothstep(-0.02, 0.01, h);\n"                                         \
  "  float disc = smoothstep(u_sun_cos.x, u_sun_cos.y, cos_a);\n"                         \
  "  float glow = exp((cos_a - 1.0) * 30.0) * 0.3 + exp((cos_a - 1.0) * 300.0) * 0.5;\n"  \
  "  return to_srgb(sky + u_sun_color * ((glow + disc * 2.5) * above));\n"                \
  "}\n"                                                                                   \
  /* Camera space by the inverse of the camera's turn, then a projection of the sky's own  \
     (near 0.01, far 4) for unit directions; the depth range puts every pixel on the far plane. */ \
  "vec4 sky_position(vec3 dir) {\n"                                                       \
  "  vec3 c = dir * u_camera_rot;\n"                                                      \
  "  return vec4(c.x / u_tan_half.x, c.y / u_tan_half.y, -1.00501 * c.z - 0.0200501, -c.z);\n" \
  "}\n"

const char* const kSkyVertex = R"(
layout(location = 0) in vec3 a_dir;   // dome: a direction; cap: (cos, sin) round the sun and how far out
#if HF_SKY_CAP
uniform mat3 u_cap;                   // columns: two directions across the sun's, then the sun's
uniform float u_cap_radius;           // radians
out vec3 v_dir;
#else
out vec3 v_color;
#endif
)" HF_GLSL_SRGB HF_GLSL_SKY R"(
void main() {
#if HF_SKY_CAP
  float a = a_dir.z * u_cap_radius;
  vec3 dir = u_cap * vec3(sin(a) * a_dir.xy, cos(a));
  v_dir = dir;
#else
  vec3 dir = a_dir;
  v_color = sky_color(dir);
#endif
  gl_Position = sky_position(dir);
}
)";

const char* const kSkyFragment = R"(
#if HF_SKY_CAP
in vec3 v_dir;
#else
in vec3 v_color;
#endif
layout(location = 0) out vec4 o_color;
)" HF_GLSL_SRGB HF_GLSL_SKY R"(
void main() {
#if HF_SKY_CAP
  o_color = vec4(sky_color(normalize(v_dir)), 1.0);
#else
  o_color = vec4(v_color, 1.0);
#endif
}
)";

const char* const kOverlayVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec2 a_fill;
uniform vec2 u_pixel_to_ndc;    // 2 / width, 2 / height
out vec2 v_uv;
out vec2 v_local;
out vec4 v_color;
out vec2 v_fill;
void main() {
  v_uv = a_uv;
  v_local = a_local;
  v_color = a_color;
  v_fill = a_fill;
  gl_Position = vec4(a_pos.x * u_pixel_to_ndc.x - 1.0, 1.0 - a_pos.y * u_pixel_to_ndc.y, 0.0, 1.0);
}
)";

const char* const kOverlayFragment = R"(
in vec2 v_uv;
in vec2 v_local;
in vec4 v_color;
in vec2 v_fill;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() {
#if HF_RADIAL
  // Clockwise from twelve o'clock; local y grows downwards. Its own variant, as every pixel of
  // every quad would pay for the angle otherwise.
  vec2 d = v_local - 0.5;
  float a = atan(d.x, -d.y);
  if (a < 0.0) a += 6.28318530718;
  if (a > v_fill.x * 6.28318530718) discard;
#endif
  o_color = texture(u_texture, v_uv) * v_color;
}
)";

}  // namespace hf::shaders
