#include "app/lifecycle.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"

namespace hf::app {

bool handle_app_event(const SDL_Event& e, Engine& engine, Prefs& prefs) {
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
      // A frame that takes no time lets the game see the focus loss now: after this event SDL
      // holds the loop until the app comes back, and the player must come back to a paused level.
      engine.step(0.0f);
      prefs.checkpoint();
      spdlog::info("the app goes to the background: play paused, progress saved");
      return true;
    case SDL_APP_DIDENTERBACKGROUND:
    case SDL_APP_TERMINATING:
      prefs.checkpoint();
      return true;
    default:
      return false;
  }
}

}  // namespace hf::app
