#pragma once
// The one persistent sound manager: background music and the short sounds nearly every screen
// asks for. Every effect obeys the stored sound setting, the music the music setting, both read
// through Constants. Music and effects share the first audio source of the manager's object.
// Its sounds play flat at full volume; under a voice-over or a level's closing jingle the
// world's own sounds dip for as long as the voice lasts, so the words come through.

#include <cstdint>
#include <vector>

#include "platform/audio_source/audio_source.h"
#include "platform/core/engine.h"

class Sound_Controller : public hf::Component {
 public:
  static inline hf::Ref<Sound_Controller> _instance;

  hf::Ref<hf::AudioSource> ref_AudioSourceBG;  ///< Background music; its clip and loop come with the scene.
  hf::AudioClipRef ButtonSound;
  hf::AudioClipRef cage_hit;
  hf::AudioClipRef ref_bombPlanted;
  hf::AudioClipRef ref_bombDefused;
  hf::AudioClipRef ref_terrorsitWin;
  std::vector<hf::AudioClipRef> VoiceOvers;       ///< Played in turn.
  std::vector<hf::AudioClipRef> DeathVoiceOvers;  ///< Played in turn.
  hf::AudioClipRef gameComplete;
  hf::AudioClipRef gameFailed;
  std::vector<hf::AudioClipRef> ref_whistles;  ///< Played in turn.
  hf::Ref<hf::AudioSource> ref_audio;          ///< Source of every one-shot.
  int32_t whistle_Index = 0;
  int32_t voiceIndex = 0;
  int32_t death_voiceIndex = 0;

  void _BtnSound();
  void playGameComplete();
  void playGameFailed();
  void cage_HITSound();
  void ref_bomb_Planted();
  void ref_bomb_Difused();
  void ref_terrorist_Wins();
  void playVoiceOvers();
  void playDeathVoice();
  void play_whistle_fishes();
  /// Starts the music from the beginning when music is on.
  void Play_backGroundMusic();
  /// Lets the settings (core/Constants) play the click and start or stop the music through
  /// settings_sound_hooks; register_play_types calls it.
  static void install_settings_hooks();
  /// Plays a clip once without asking the sound setting.
  void ref_play_one_shot(const hf::AudioClipRef& ref_audio_clip);

  static void reflect(hf::Reflect<Sound_Controller>& r);

 protected:
  void on_created() override;

 private:
  bool sound_on() const;
  /// `voice`: a voice-over or jingle, which the world's sounds duck under.
  void effect(const hf::AudioClipRef& clip, bool voice = false);
  void rotate(std::vector<hf::AudioClipRef>& clips, int32_t& index, bool voice);
};
