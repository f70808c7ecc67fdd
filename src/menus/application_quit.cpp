/*
 * Keeps one process-wide quit flag and an optional callback behind free functions.
 */
#include "menus/application_quit.h"

#include <spdlog/spdlog.h>

namespace application_quit {

namespace {
struct State {
  Handler handler;
  bool requested = false;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void set_handler(Handler handler) { state().handler = std::move(handler); }

void quit() {
  spdlog::info("the player quit the game");
  // Set before the handler runs, so a handler that asks requested() already gets true.
  state().requested = true;
  if (state().handler) state().handler();
}

bool requested() { return state().requested; }

// The installed handler stays.
void reset() { state().requested = false; }

}  // namespace application_quit
