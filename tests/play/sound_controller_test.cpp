// The sound manager under the sound and music settings, its rotating clips, its one shared
// source and its survival across scene loads.

#include <functional>

#include <gtest/gtest.h>

#include "core/Constants.h"
#include "platform/audio_source/audio_mix.h"
#include "play/Sound_Controller.h"
#include "play/play_fixture.h"

namespace hf::test {

// Loads a scene with the sound manager and its settings. Both accessors go through the hub on each
// call, so they follow whatever it refers to after a scene load, and they must not be called once
// the component is gone.
class SoundManager : public PlayTest {
 protected:
  void SetUp() override { load("PlaySound"); }
  Sound_Controller& sound() { return *hub().ref_soundController.get(); }
  Constants& settings() { return *hub().ref_Constants.get(); }
  /// Events of one kind on the manager's source, clip names only.
  std::vector<std::string> played(AudioEventKind kind) {
    // The log runs from the start of the test or the last clear_events, so the counts below add up
    // across calls.
    std::vector<std::string> out;
    for (const auto& e : services_.audio.events())
      if (e.kind == kind) out.push_back(e.clip);
    return out;
  }
};

// One effect to trigger: op names it in failure messages, and clip is the sound expected. In the
// ducking test a null clip marks an effect that must leave the world's volume alone.
struct EffectCase {
  const char* op;
  std::function<void(Sound_Controller&)> call;
  const char* clip;
};

// Runs the same calls first with sound off and then with sound on, so the second pass also shows
// whether the silent one left traces.
TEST_F(SoundManager, EveryEffectFollowsTheSoundSetting) {
  const std::vector<EffectCase> cases = {
      {"_BtnSound", &Sound_Controller::_BtnSound, "button_click"},
      {"playGameComplete", &Sound_Controller::playGameComplete, "level_complete"},
      {"playGameFailed", &Sound_Controller::playGameFailed, "level_failed"},
      {"cage_HITSound", &Sound_Controller::cage_HITSound, "cage_hit"},
      {"playVoiceOvers", &Sound_Controller::playVoiceOvers, "vo_01"},
      {"playDeathVoice", &Sound_Controller::playDeathVoice, "vo_death_01"},
      {"play_whistle_fishes", &Sound_Controller::play_whistle_fishes, "whistle_01"},
  };
  // The stored value is inverted: 1 means off and 0 means on.
  prefs().set_int("SoundValue", 1);
  for (const auto& c : cases) c.call(sound());
  EXPECT_TRUE(played(AudioEventKind::kOneShot).empty()) << "sound off: nothing";
  // If silent calls moved the rotation on, the second pass would hear vo_02 and not the vo_01
  // listed above.
  EXPECT_EQ(sound().voiceIndex, 0) << "and the rotations stay put";
  EXPECT_EQ(sound().whistle_Index, 0);

  prefs().set_int("SoundValue", 0);
  for (const auto& c : cases) {
    // Clearing before each call lets the comparison demand exactly one clip for that effect.
    services_.audio.clear_events();
    c.call(sound());
    EXPECT_EQ(played(AudioEventKind::kOneShot), std::vector<std::string>{c.clip}) << c.op;
  }
  for (const auto& e : services_.audio.events()) EXPECT_FLOAT_EQ(e.volume_scale, 1.0f);
}

// The whistles have three clips and the voice-overs two, each with its own index. The fourth
// whistle wraps to the first clip and leaves the index at 1, the next to play.
TEST_F(SoundManager, RotatingClipsPlayInTurnAndWrap) {
  for (int i = 0; i < 4; ++i) sound().play_whistle_fishes();
  for (int i = 0; i < 3; ++i) sound().playVoiceOvers();
  EXPECT_EQ(played(AudioEventKind::kOneShot),
            (std::vector<std::string>{"whistle_01", "whistle_02", "whistle_03", "whistle_01", "vo_01", "vo_02", "vo_01"}));
  EXPECT_EQ(sound().whistle_Index, 1);
}

// The setting is stored before the click is requested, so switching off is silent and switching on
// can be heard.
TEST_F(SoundManager, SwitchingSoundPlaysTheClickUnderTheNewSetting) {
  settings()._Set_Sound_Status(1);
  EXPECT_TRUE(played(AudioEventKind::kOneShot).empty());
  settings()._Set_Sound_Status(0);
  EXPECT_EQ(played(AudioEventKind::kOneShot), std::vector<std::string>{"button_click"});
}

// Music is tracked as kPlay events, apart from one-shots. The count stays at 1 while the setting
// is off and reaches 2 when switching it on starts the loop again without a further call.
TEST_F(SoundManager, MusicStopsWhenSwitchedOffAndRestartsFromTheTopWhenOn) {
  sound().Play_backGroundMusic();
  ASSERT_EQ(played(AudioEventKind::kPlay), std::vector<std::string>{"music_loop"});
  EXPECT_TRUE(sound().ref_AudioSourceBG->is_playing());
  settings()._Set_Music_Status(1);
  EXPECT_FALSE(sound().ref_AudioSourceBG->is_playing());
  sound().Play_backGroundMusic();
  EXPECT_EQ(played(AudioEventKind::kPlay).size(), 1u) << "music off: the menu does not start it";
  settings()._Set_Music_Status(0);
  EXPECT_EQ(played(AudioEventKind::kPlay).size(), 2u) << "started again from the beginning";
  EXPECT_TRUE(sound().ref_AudioSourceBG->is_playing());
}

TEST_F(SoundManager, OneShotsAndMusicShareTheFirstSource) {
  EXPECT_EQ(sound().ref_AudioSourceBG, sound().ref_audio);
  prefs().set_int("SoundValue", 1);
  // This entry point does not consult the sound setting, unlike the named effects, so a caller
  // that wants the setting respected has to check it first.
  sound().ref_play_one_shot(audio_clip("reload"));
  EXPECT_EQ(played(AudioEventKind::kOneShot), std::vector<std::string>{"reload"}) << "plays whatever the setting";
}

TEST_F(SoundManager, SurvivesLevelsWhichPlayWithoutMusic) {
  // Taken before the mission scene loads, so the comparison below can tell the surviving manager
  // from the scene's own copy.
  Sound_Controller* first = &sound();
  sound().Play_backGroundMusic();
  sound().play_whistle_fishes();
  start_level(1, 1);
  frames(1);
  EXPECT_EQ(&sound(), first) << "the mission scene's copy destroyed itself";
  EXPECT_EQ(Sound_Controller::_instance.get(), first);
  EXPECT_FALSE(sound().ref_AudioSourceBG->is_playing()) << "the HUD stopped the music";
  sound().play_whistle_fishes();
  EXPECT_EQ(played(AudioEventKind::kOneShot).back(), "whistle_02") << "the rotation carries on across scenes";
  // The HUD's whistle goes through the same manager and index, so after whistle_02 it gets
  // whistle_03.
  hud()->play_whistle();
  EXPECT_EQ(played(AudioEventKind::kOneShot).back(), "whistle_03");
}

TEST_F(SoundManager, WithoutTheSettingsComponentEffectsStayQuiet) {
  // From here on settings() would dereference a reference to a destroyed component, so only the
  // manager is used.
  engine().destroy(&settings().object());
  sound()._BtnSound();
  sound().Play_backGroundMusic();
  EXPECT_TRUE(services_.audio.events().empty());
}

// Each effect must have ended and the volume recovered before the next is triggered, or a duck
// left over from one would be counted against another.
TEST_F(SoundManager, TheWorldDipsUnderVoicesAndJinglesButNotUnderClicksOrWhistles) {
  install_audio_mix(engine(), [] { return nullptr; });
  const std::vector<EffectCase> cases = {
      {"_BtnSound", &Sound_Controller::_BtnSound, nullptr},
      {"play_whistle_fishes", &Sound_Controller::play_whistle_fishes, nullptr},
      {"playVoiceOvers", &Sound_Controller::playVoiceOvers, "vo_01"},
      {"playDeathVoice", &Sound_Controller::playDeathVoice, "vo_death_01"},
      {"playGameComplete", &Sound_Controller::playGameComplete, "level_complete"},
      {"playGameFailed", &Sound_Controller::playGameFailed, "level_failed"},
  };
  for (const auto& c : cases) {
    c.call(sound());
    // Twelve frames are 0.2 s, by which time the dip has reached its full depth.
    frames(12);
    EXPECT_FLOAT_EQ(world_duck(), c.clip != nullptr ? kDuckGain : 1.0f) << c.op;
    frames(240);  // every one is over in four seconds, and the world back
    EXPECT_FLOAT_EQ(world_duck(), 1.0f) << c.op;
  }
  prefs().set_int("SoundValue", 1);
  sound().playGameComplete();
  frames(12);
  EXPECT_FLOAT_EQ(world_duck(), 1.0f) << "with sound off nothing plays, so nothing ducks";
}

}  // namespace hf::test
