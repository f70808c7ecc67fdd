#pragma once
// Quitting the game from its own menus (the exit dialogue's "YES"). Game code only asks; the
// frontend decides how its loop ends. Until a frontend installs a handler the request is
// remembered, and a frontend loop polls requested() after every frame.

#include <functional>

namespace application_quit {

using Handler = std::function<void()>;

/// Replaces what quit() does besides remembering the request; empty restores only that.
void set_handler(Handler handler);
/// Asks the application to end after the current frame.
void quit();
/// True once quit() was called (until reset()).
bool requested();
/// Forgets a request (tests, and a frontend that starts a new game in the same process).
void reset();

}  // namespace application_quit
