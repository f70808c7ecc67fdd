#include "scenery/ArrowMove.h"

#include <cmath>

void ArrowMove::reflect(hf::Reflect<ArrowMove>& r) {
  r.field("scrollSpeed", &ArrowMove::scrollSpeed).field("rend", &ArrowMove::rend);
}

void ArrowMove::on_frame() {
  hf::scene::MeshRenderer* renderer = rend.get();
  if (renderer == nullptr) return;
  // Textures repeat every unit; folding the product into one period keeps the float exact
  // after hours of play instead of drifting as game time grows.
  const double offset = std::fmod(engine().time().time * static_cast<double>(scrollSpeed), 1.0);
  renderer->main_texture_offset = {static_cast<float>(offset), 0.0f};
}
