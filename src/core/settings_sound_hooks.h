#pragma once
// What a changed sound or music setting asks of the persistent sound manager. The settings
// (Constants) sit below the sound manager in the game's libraries, so they reach it only through
// these; the sound manager fills them in when its library registers its types
// (Sound_Controller::install_settings_hooks). Unset, a setting is only stored.

#include <functional>

struct SettingsSoundHooks {
  std::function<void()> button_click;  ///< The button click, when there is a sound manager.
  std::function<void(bool on)> music;  ///< Starts (on) or stops the background music.
};

SettingsSoundHooks& settings_sound_hooks();
