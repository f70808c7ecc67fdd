#pragma once
// The order of the game's systems within each phase of the frame, in one place. The engine runs
// them in this order whatever order start-up, the frontends, the script runner and the
// autoplayer add them in; a system added under a name missing here is logged as an error.

#include <vector>

#include "platform/core/engine.h"

namespace hf {

inline std::vector<SystemSlot> frame_order() {
  return {
      // A device that opened since the last frame plays what this frame asks for.
      {SystemPhase::Input, "audio device"},
      // A script's keys, pointer moves and taps go to the devices first, so the input layer
      // latches them in the same frame, as it does what the window's events brought.
      {SystemPhase::Input, "script"},
      {SystemPhase::Input, "input"},
      // Results from network and SDK threads, before any component runs.
      {SystemPhase::Queue, "main queue"},
      // Physics, then navigation on the bodies where they now are.
      {SystemPhase::Simulate, "world"},
      // A headless run's sound clock, before the mix reads where the listener stands.
      {SystemPhase::Late, "silent audio clock"},
      {SystemPhase::Late, "audio mix"},
      // Last: the bot reads the frame as the player would see it.
      {SystemPhase::Late, "autoplayer"},
      {SystemPhase::Render, "scene render"},
  };
}

}  // namespace hf
