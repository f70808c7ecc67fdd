#pragma once
// What the app does as it goes to the background (a phone's home key, a call, the screen
// turned off). The system may stop the frame loop, or end the process, as soon as the app is
// in the background, so the game reacts to the event at once instead of on the next frame:
// a level being played pauses behind its pause panel, and every save is folded into the main
// preference file. Focus loss on a desktop reaches the game through the input service alone
// (Input::focus_lost), since the loop goes on there.

union SDL_Event;

namespace hf {
class Engine;
class Prefs;
}  // namespace hf

namespace hf::app {

/// Call after the input service has been fed `e`. True when `e` was one of the app's
/// background or termination events.
bool handle_app_event(const SDL_Event& e, Engine& engine, Prefs& prefs);

}  // namespace hf::app
