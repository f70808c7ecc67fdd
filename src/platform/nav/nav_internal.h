#pragma once
// Pieces the mesh, its build, its bake and the crowd share but game code never sees. Below the
// mesh: Detour and the plain navigation types only.

#include <cstdint>
#include <string>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/nav/nav_types.h"

namespace hf {

/// Unity weighs its built-in Jump area at twice the cost of plain ground; keeping that makes
/// paths prefer walking round over jumping, as designers expect.
inline constexpr float kNavJumpAreaCost = 2.0f;

/// Detour polygon flag for an area: one bit per area, so a mask is a flag filter.
inline uint16_t nav_area_flag(uint8_t area) { return static_cast<uint16_t>(1u << area); }

/// A query filter that lets through exactly the areas in `area_mask`.
inline void nav_set_filter(dtQueryFilter& filter, uint32_t area_mask) {
  filter.setIncludeFlags(static_cast<unsigned short>(area_mask & 0xffffu));
  filter.setExcludeFlags(0);
  filter.setAreaCost(kNavAreaJump, kNavJumpAreaCost);
}

inline glm::vec3 nav_vec(const float* p) { return {p[0], p[1], p[2]}; }

/// 64-bit FNV-1a; the bake uses it to notice flipped bits, the level to notice edited geometry.
uint64_t nav_hash_bytes(const void* data, size_t size, uint64_t seed);
inline constexpr uint64_t kNavHashSeed = 0xcbf29ce484222325ull;

}  // namespace hf
