/*
 * Builds the hook set on first call; every caller shares it.
 */
#include "platform/kits/fps/fps_hooks.h"

namespace hf {

FpsHooks& fps_hooks() {
  static FpsHooks hooks;
  return hooks;
}

}  // namespace hf
