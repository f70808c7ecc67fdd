#pragma once
// GLSL for every pass. The bodies are written in the common subset of GLSL 330 core and GLSL ES
// 300 (explicit attribute and output locations, texture(), no geometry stages); only the first
// lines differ, and prefix() supplies them: "#version 330 core", or for an ES context
// "#version 300 es" plus the default precisions ES requires. Variants of a body are picked
// with "#define" lines after the prefix (HF_SHADOWS, HF_RADIAL).

namespace hf::shaders {

const char* prefix(bool es);

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

/// Attribute locations shared by the mesh VAOs and the shaders.
enum Attribute : unsigned {
  kPosition = 0,
  kNormal = 1,
  kColor = 2,
  kModel0 = 3,     // 4 columns: 3..6
  kNormalMat0 = 7, // 3 columns: 7..9
  kTint = 10,
};

enum OverlayAttribute : unsigned {
  kOverlayPos = 0,
  kOverlayUv = 1,
  kOverlayLocal = 2,
  kOverlayColor = 3,
  kOverlayFill = 4,
};

}  // namespace hf::shaders
