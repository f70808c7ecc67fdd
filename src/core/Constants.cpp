/*
 * Writes each setting to the preference store first and then, for sound and music, fires a
 * callback from one process-wide hook table. Getters read the store again on every call, so a
 * change made elsewhere shows at once. The surviving instance enters itself in the hub.
 */
#include "core/Constants.h"

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "core/settings_sound_hooks.h"
#include "platform/prefs/prefs.h"

namespace {
// Settings store 0 for on and 1 for off; anything larger from a caller is folded to off.
constexpr int32_t kFirstInvalidSetting = 2;
constexpr int32_t kSettingOff = 1;
}  // namespace

void Constants::reflect(hf::Reflect<Constants>& r) {
  r.method("_Set_Sound_Status", &Constants::_Set_Sound_Status)
      .method("_Set_Music_Status", &Constants::_Set_Music_Status)
      .method("_Set_Sensitivity_Bar", &Constants::_Set_Sensitivity_Bar);
}

void Constants::on_created() {
  // A later copy returns before touching the hub, so ref_Constants keeps pointing at the surviving
  // instance.
  if (_instance.alive() && _instance.get() != this) {
    engine().destroy(&object());
    return;
  }
  _instance = hf::Ref<Constants>(this);
  Game_Controller::Instance().ref_Constants = _instance;
  engine().keep_across_loads(&object());
}

void Constants::_Set_Sound_Status(int32_t soundValue) {
  GamePrefs().set_int(pref_keys::SoundValue, soundValue < kFirstInvalidSetting ? soundValue : kSettingOff);
  // An unset hook is skipped, so the setting is stored even when nothing can play the click.
  if (const auto& click = settings_sound_hooks().button_click) click();
}

bool Constants::_Get_Sound_Status() const { return GamePrefs().get_int(pref_keys::SoundValue, 0) == 0; }

void Constants::_Set_Music_Status(int32_t musicValue) {
  GamePrefs().set_int(pref_keys::MusicValue, musicValue < kFirstInvalidSetting ? musicValue : kSettingOff);
  // Tests the caller's value, not the folded one: 5 stores 1 and passes false, 0 stores 0 and
  // passes true.
  if (const auto& music = settings_sound_hooks().music) music(musicValue == 0);
}

bool Constants::_Get_Music_Status() const { return GamePrefs().get_int(pref_keys::MusicValue, 0) == 0; }

void Constants::_Set_Sensitivity_Bar(float value) { GamePrefs().set_float(pref_keys::Rotation_Sensitivity, value); }

float Constants::_Get_Sensitivity_Bar() const {
  return GamePrefs().get_float(pref_keys::Rotation_Sensitivity, pref_keys::Rotation_SensitivityDefault);
}

SettingsSoundHooks& settings_sound_hooks() {
  static SettingsSoundHooks hooks;
  return hooks;
}
