#pragma once
// The art as the render system's model source (platform/scene_render/model_source.h): the game
// calls install_model_source at start-up, and so does the generated main of every test and
// benchmark program that links hf_art_models.

#include "art/terrain.h"
#include "platform/scene_render/model_source.h"

namespace hf::art {

/// Models by name (make_model), the clips each family moves by, the terrain and the water.
scene::ModelSource model_source();

/// The art's description of the ground the render system asks for.
TerrainDesc terrain_desc(const scene::TerrainShape& shape);

/// Inline, so that the generators in tools/, which never draw a scene, need not link the
/// render system for the art's sake.
inline void install_model_source() { scene::set_model_source(model_source()); }

}  // namespace hf::art
