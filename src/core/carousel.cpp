/*
 * Moves by one entry whatever the size of step: among 3 entries, index 2 with step 4 wraps to 0.
 */
#include "core/carousel.h"

#include <algorithm>

namespace carousel {

void step(int32_t& index, int32_t count, int32_t step, const std::function<void(int32_t, bool)>& show) {
  if (count <= 0 || step == 0) return;
  const int32_t from = std::clamp(index, int32_t{0}, count - 1);
  int32_t to = from + (step > 0 ? 1 : -1);
  if (to >= count) to = 0;
  if (to < 0) to = count - 1;
  show(from, false);
  show(to, true);
  // Written last, so show still sees the old index.
  index = to;
}

}  // namespace carousel
