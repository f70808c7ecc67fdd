#pragma once
// One entry of a list shown at a time and stepped through with Next and Back, wrapping at both
// ends: the mission pictures of the menu and the weapon buttons of the level share it.

#include <cstdint>
#include <functional>

namespace carousel {

/// Moves `index` one entry on (`step` > 0) or back (`step` < 0) among `count` entries, wrapping,
/// and calls `show(entry, shown)` to hide the entry it leaves, then show the one it reaches (so
/// with a single entry that entry ends shown). Nothing happens when `count` is 0. An `index`
/// outside 0..count-1 (data edited by hand) steps from the nearest end.
void step(int32_t& index, int32_t count, int32_t step, const std::function<void(int32_t entry, bool shown)>& show);

}  // namespace carousel
