/*
 * Plays the game's short sounds, voice-overs and music through one object that is kept when scenes
 * change. on_created makes the first instance the shared one, enters it in the hub and fetches the
 * audio source that music and effects both use. Effects such as the button click hand their clip
 * to effect, clip lists go through rotate first, and effect asks the sound setting before playing.
 * The settings code reaches this object through the installed hooks, which look it up in the hub
 * on every call.
 */
#include "play/Sound_Controller.h"

#include <spdlog/spdlog.h>

#include "core/Constants.h"
#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "core/settings_sound_hooks.h"
#include "platform/audio_source/audio_mix.h"
#include "platform/prefs/prefs.h"

// The three index fields are registered with the clip lists, so scene data can set where a
// rotation starts. The two audio source references are not registered; on_created fills them.
void Sound_Controller::reflect(hf::Reflect<Sound_Controller>& r) {
  r.field("ButtonSound", &Sound_Controller::ButtonSound)
      .field("cage_hit", &Sound_Controller::cage_hit)
      .field("ref_bombPlanted", &Sound_Controller::ref_bombPlanted)
      .field("ref_bombDefused", &Sound_Controller::ref_bombDefused)
      .field("ref_terrorsitWin", &Sound_Controller::ref_terrorsitWin)
      .field("VoiceOvers", &Sound_Controller::VoiceOvers)
      .field("DeathVoiceOvers", &Sound_Controller::DeathVoiceOvers)
      .field("gameComplete", &Sound_Controller::gameComplete)
      .field("gameFailed", &Sound_Controller::gameFailed)
      .field("ref_whistles", &Sound_Controller::ref_whistles)
      .field("whistle_Index", &Sound_Controller::whistle_Index)
      .field("voiceIndex", &Sound_Controller::voiceIndex)
      .field("death_voiceIndex", &Sound_Controller::death_voiceIndex)
      .method("_BtnSound", &Sound_Controller::_BtnSound)
      .method("playGameComplete", &Sound_Controller::playGameComplete)
      .method("playGameFailed", &Sound_Controller::playGameFailed)
      .method("cage_HITSound", &Sound_Controller::cage_HITSound)
      .method("ref_bomb_Planted", &Sound_Controller::ref_bomb_Planted)
      .method("ref_bomb_Difused", &Sound_Controller::ref_bomb_Difused)
      .method("ref_terrorist_Wins", &Sound_Controller::ref_terrorist_Wins)
      .method("playVoiceOvers", &Sound_Controller::playVoiceOvers)
      .method("playDeathVoice", &Sound_Controller::playDeathVoice)
      .method("play_whistle_fishes", &Sound_Controller::play_whistle_fishes)
      .method("Play_backGroundMusic", &Sound_Controller::Play_backGroundMusic);
}

void Sound_Controller::install_settings_hooks() {
  SettingsSoundHooks& hooks = settings_sound_hooks();
  // The hooks capture nothing and ask the hub each time, so they can be installed before a sound
  // manager exists; until then they do nothing.
  hooks.button_click = [] {
    if (Sound_Controller* sound = Game_Controller::Instance().ref_soundController.get()) sound->_BtnSound();
  };
  hooks.music = [](bool on) {
    Sound_Controller* sound = Game_Controller::Instance().ref_soundController.get();
    if (sound == nullptr) return;
    if (!on) {
      if (hf::AudioSource* bg = sound->ref_AudioSourceBG.get()) bg->stop();
    } else {
      // Play_backGroundMusic reads the music setting again, so that setting must already read as
      // on when this hook is called, or nothing starts.
      sound->Play_backGroundMusic();
    }
  };
  // The sound switch is the player's one way to silence the game's effects, and a car's engine
  // or a deer's call is as much an effect as a shot: switched off, the world is silent too.
  hf::set_world_sounds_on([] { return GamePrefs().get_int(pref_keys::SoundValue, 0) == 0; });
}

void Sound_Controller::on_created() {
  hf::Ref<hf::AudioSource> source(object().get_component<hf::AudioSource>());
  ref_AudioSourceBG = source;
  ref_audio = source;
  // A second manager, for example from a scene loaded again, removes its own object and returns
  // before touching the hub, so the first one stays registered. Once the first is gone, alive() is
  // false and the next one takes over.
  if (_instance.alive() && _instance.get() != this) {
    engine().destroy(&object());
    return;
  }
  _instance = hf::Ref<Sound_Controller>(this);
  Game_Controller::Instance().ref_soundController = _instance;
  engine().keep_across_loads(&object());
}

// Counts as off while no settings component is registered, so effects stay silent until then.
bool Sound_Controller::sound_on() const {
  Constants* settings = Game_Controller::Instance().ref_Constants.get();
  return settings != nullptr && settings->_Get_Sound_Status();
}

void Sound_Controller::effect(const hf::AudioClipRef& clip, bool voice) {
  if (!sound_on()) return;
  if (hf::AudioSource* src = ref_audio.get()) src->play_one_shot(clip, 1.0f);
  // Only the world's sounds dip, for the clip's own length; an unset clip has no length to read
  // and is left out.
  if (voice && clip.clip) hf::duck_world_sounds(clip.clip->length_seconds());
  HF_TRACE("sound", {{"clip", clip.name}});
}

// An empty list is a data fault the scene must not have; it is skipped rather than indexed.
void Sound_Controller::rotate(std::vector<hf::AudioClipRef>& clips, int32_t& index, bool voice) {
  // With sound off the index does not move, so the turn resumes at the same clip later.
  if (!sound_on() || clips.empty()) return;
  // The index may come from scene data, so one outside the list restarts at 0 before it is used.
  if (index < 0 || index >= static_cast<int32_t>(clips.size())) index = 0;
  effect(clips[index], voice);
  // Wraps after the last clip: with three clips, index 2 plays the third and leaves 0 for the next
  // call.
  if (++index >= static_cast<int32_t>(clips.size())) index = 0;
}

void Sound_Controller::_BtnSound() { effect(ButtonSound); }
void Sound_Controller::playGameComplete() { effect(gameComplete, true); }
void Sound_Controller::playGameFailed() { effect(gameFailed, true); }
void Sound_Controller::cage_HITSound() { effect(cage_hit); }
void Sound_Controller::ref_bomb_Planted() { effect(ref_bombPlanted); }
void Sound_Controller::ref_bomb_Difused() { effect(ref_bombDefused); }
void Sound_Controller::ref_terrorist_Wins() { effect(ref_terrorsitWin); }
void Sound_Controller::playVoiceOvers() { rotate(VoiceOvers, voiceIndex, true); }
void Sound_Controller::playDeathVoice() { rotate(DeathVoiceOvers, death_voiceIndex, true); }
void Sound_Controller::play_whistle_fishes() { rotate(ref_whistles, whistle_Index, false); }

void Sound_Controller::Play_backGroundMusic() {
  Constants* settings = Game_Controller::Instance().ref_Constants.get();
  if (settings == nullptr) {
    spdlog::warn("background music asked for before the settings component registered");
    return;
  }
  if (!settings->_Get_Music_Status()) return;
  if (hf::AudioSource* bg = ref_AudioSourceBG.get()) bg->play();
}

// Goes round effect, so besides the setting it also leaves out the ducking and the trace.
void Sound_Controller::ref_play_one_shot(const hf::AudioClipRef& ref_audio_clip) {
  if (hf::AudioSource* src = ref_audio.get()) src->play_one_shot(ref_audio_clip, 1.0f);
}
