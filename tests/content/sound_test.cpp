// What a player hears in the shipped levels, on the silent backend that records it: creatures
// by distance and side, the car's engine revving from the driver's seat, the rotor in a
// helicopter level with the parked car silent, a volley kept to its nearest shots, and every
// world sound in the shipped scenes and templates placed in the world, and all of it silenced by
// the settings' sound switch.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content_fixture.h"
#include "core/pref_keys.h"
#include "enemies/Enemy_AI.h"
#include "enemies/soldier_gun.h"
#include "play/Sound_Controller.h"
#include "platform/audio_source/audio_source.h"
#include "platform/kits/car/car_kit.h"
#include "platform/kits/fps/fps_weapons.h"

namespace hf::test {
namespace {

class ShippedSound : public ContentTest {
 protected:
  /// Voices playing `clip` now.
  std::vector<VoiceState> sounding(const std::string& clip) {
    std::vector<VoiceState> out;
    for (const VoiceState& v : audio().voices())
      if (v.clip == clip) out.push_back(v);
    return out;
  }
  /// A copy of a shipped template, standing at `at` for this frame.
  SceneObject* spawn_at(const char* templ, glm::vec3 at) {
    const Template* t = engine().find_template(templ);
    EXPECT_NE(t, nullptr) << templ;
    SceneObject* o = t != nullptr ? engine().spawn(*t, at) : nullptr;
    return o;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine().step(kFrame);
  }
  Listener listener() {
    const std::optional<Listener> l = audio_listener();
    EXPECT_TRUE(l.has_value());
    return l.value_or(Listener{});
  }
  static glm::vec3 forward_of(const Listener& l) { return glm::vec3(-l.right.z, 0.0f, l.right.x); }
};

TEST_F(ShippedSound, ALionNearOnTheRightIsLouderThereThanOneFarOnTheLeftAndOneBeyondReachIsSilent) {
  start_level(1, 2, 0);  // the lion hunt, by car; heard from the introduction's camera
  seconds(0.2);
  const Listener ear = listener();
  struct Lion {
    const char* where;
    glm::vec3 at;
    AudioEvent heard{};
  };
  std::vector<Lion> lions = {{"2 m right", ear.position + ear.right * 2.0f},
                             {"40 m left", ear.position - ear.right * 40.0f},
                             {"beyond reach", ear.position + forward_of(ear) * 260.0f}};
  std::vector<SceneObject*> made;
  for (Lion& l : lions) made.push_back(spawn_at("Creature_Lion", l.at));
  frames(1);
  for (size_t i = 0; i < lions.size(); ++i) {
    made[i]->transform().set_position(lions[i].at);  // wherever the mesh put it, the roar comes from here
    made[i]->get_component<Enemy_AI>()->playattacksound();
    ASSERT_FALSE(audio().events().empty());
    lions[i].heard = audio().events().back();
    EXPECT_EQ(lions[i].heard.clip, "lion_attack") << lions[i].where;
  }
  const AudioEvent& near_right = lions[0].heard;
  const AudioEvent& far_left = lions[1].heard;
  EXPECT_GT(near_right.right(), far_left.left());
  EXPECT_GT(near_right.right(), near_right.left());
  EXPECT_GT(far_left.left(), far_left.right());
  EXPECT_GT(far_left.volume, 0.05f) << "a roar 40 m off is still plain to hear";
  EXPECT_EQ(lions[2].heard.kind, AudioEventKind::kRefused);
  EXPECT_FLOAT_EQ(lions[2].heard.volume, 0.0f);
}

TEST_F(ShippedSound, TheCarsEngineIsFullFromTheDriversSeatAndRevsWithTheSpeed) {
  start_level(1, 1, 0);
  seconds(7.3);
  std::vector<VoiceState> engine_loop = sounding("car_engine_loop");
  ASSERT_EQ(engine_loop.size(), 1u);
  EXPECT_GT(engine_loop[0].volume, 0.4f) << "the follow camera sits within its full-level distance";
  const float idle = engine_loop[0].pitch;
  auto* car = engine().find_path("PlayerCar")->get_component<CarController>();
  ASSERT_NE(car, nullptr);
  ASSERT_NE(car->accelerate_pedal.get(), nullptr);
  car->accelerate_pedal->pointer_down(ui::PointerEvent{1, ui::PointerPhase::kDown, {0, 0}, {}, {}});
  seconds(3.0);
  engine_loop = sounding("car_engine_loop");
  ASSERT_EQ(engine_loop.size(), 1u);
  EXPECT_GT(car->speed_kmh(), 20.0f);
  EXPECT_GT(engine_loop[0].pitch, idle + 0.25f) << "the engine revs as the car gathers speed";

  // The birds in the trees have called by now, each from its own side.
  std::vector<float> pans;
  for (const AudioEvent& e : audio().events())
    if (e.kind == AudioEventKind::kOneShot && e.clip.rfind("birds_", 0) == 0) pans.push_back(e.pan);
  ASSERT_GE(pans.size(), 2u);
  EXPECT_GT(*std::max_element(pans.begin(), pans.end()) - *std::min_element(pans.begin(), pans.end()), 0.3f);
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

TEST_F(ShippedSound, TheSoundSwitchSilencesTheWorldTooAndLeavesTheMusicToItsOwnSwitch) {
  start_level(1, 1, 0);
  seconds(7.3);
  ASSERT_EQ(sounding("car_engine_loop").size(), 1u);
  ASSERT_GT(sounding("car_engine_loop")[0].volume, 0.4f);
  const std::vector<VoiceState> music = sounding("music_loop");

  prefs().set_int(pref_keys::SoundValue, 1);  // what the settings' Sound button stores for off
  audio().clear_events();
  seconds(3.0);
  ASSERT_EQ(sounding("car_engine_loop").size(), 1u);
  EXPECT_EQ(sounding("car_engine_loop")[0].volume, 0.0f) << "the engine runs on, unheard";
  for (const AudioEvent& e : audio().events()) {
    if (e.kind == AudioEventKind::kOneShot) {
      EXPECT_EQ(e.volume, 0.0f) << e.clip << " is heard";
    }
  }
  EXPECT_EQ(sounding("music_loop").size(), music.size()) << "music has a switch of its own";

  prefs().set_int(pref_keys::SoundValue, 0);
  frames(1);
  EXPECT_GT(sounding("car_engine_loop")[0].volume, 0.4f) << "switched back on, the engine is heard again";
}

TEST_F(ShippedSound, AHelicopterLevelHearsTheRotorAndNotTheCarLeftBehind) {
  start_level(1, 1, 3);
  seconds(2.3);
  const std::vector<VoiceState> rotor = sounding("helicopter_loop");
  ASSERT_EQ(rotor.size(), 1u);
  EXPECT_FLOAT_EQ(rotor[0].volume, 0.5f) << "flying, the rotor is all around";
  EXPECT_FLOAT_EQ(rotor[0].pan, 0.0f);
  EXPECT_TRUE(sounding("car_engine_loop").empty()) << "the hidden car's engine is not heard";
}

TEST_F(ShippedSound, AVolleyOfFortyRiflesSoundsItsNearestShotsWithinTheVoices) {
  start_level(1, 4, 0);  // a level with a soldier post
  seconds(0.2);
  const Listener ear = listener();
  std::vector<SceneObject*> soldiers;
  for (int i = 0; i < 40; ++i)
    soldiers.push_back(spawn_at("Enemy_Soldier", ear.position + forward_of(ear) * (6.0f + 4.0f * static_cast<float>(i))));
  frames(1);
  audio().clear_events();
  for (size_t i = 0; i < soldiers.size(); ++i) {
    soldiers[i]->transform().set_position(ear.position + forward_of(ear) * (6.0f + 4.0f * static_cast<float>(i)));
    auto* gun = soldiers[i]->get_component_in_children<Soldier_Gun>();
    ASSERT_NE(gun, nullptr);
    gun->object().get_component<AudioSource>()->play_one_shot(gun->shot_sound);
    EXPECT_LE(audio().voice_count(), kMaxVoices);
  }
  const std::vector<VoiceState> shots = sounding("gun_rifle");
  ASSERT_EQ(shots.size(), static_cast<size_t>(kMaxSameClip)) << "one clip stacks a few deep, not forty";
  std::vector<float> asked;
  for (const AudioEvent& e : audio().events()) asked.push_back(e.volume);
  std::sort(asked.rbegin(), asked.rend());
  for (const VoiceState& v : shots) EXPECT_GE(v.volume, asked[kMaxSameClip - 1]) << "the nearest are the ones heard";

  // Every kind of creature roaring at once on top still keeps to the voices.
  for (const char* kind : {"Bear", "Bull", "Dino", "Elephant", "Giraffe", "Kingkong", "Lion", "Rhinoceros", "Stag",
                           "Wolf", "Zebra"}) {
    for (int k = 0; k < 3; ++k) {
      SceneObject* c = spawn_at(("Creature_" + std::string(kind)).c_str(), ear.position + ear.right * (3.0f + k));
      frames(1);
      c->get_component<Enemy_AI>()->playattacksound();
      EXPECT_LE(audio().voice_count(), kMaxVoices) << kind;
    }
  }
  EXPECT_EQ(audio().voice_count(), kMaxVoices);
}

TEST_F(ShippedSound, EveryGunIsHeardAtTheEarAsItFiresAndAReloadAsItStarts) {
  start_level(1, 1, 0);
  seconds(3.0);
  SceneObject* rig = engine().find_path("FPSWeapons");
  ASSERT_NE(rig, nullptr);
  FpsWeapons* weapons = rig->get_component<FpsWeapons>();
  ASSERT_NE(weapons, nullptr);
  for (FpsWeapon& w : weapons->weapons) w.have = true;  // the two bought ones too
  for (int32_t i = 0; i < static_cast<int32_t>(weapons->weapons.size()); ++i) {
    SCOPED_TRACE(weapons->weapons[static_cast<size_t>(i)].name);
    ASSERT_TRUE(weapons->select(i));
    seconds(0.5);
    audio().clear_events();
    ASSERT_TRUE(weapons->fire());
    // A one-round bow reloads at once, so its reload may follow the shot.
    std::vector<const AudioEvent*> shots;
    for (const AudioEvent& e : audio().events())
      if (e.kind == AudioEventKind::kOneShot && e.clip != "reload") shots.push_back(&e);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->clip.rfind("gun_", 0), 0u) << shots[0]->clip;
    EXPECT_NE(sounding(shots[0]->clip).size(), 0u) << "the clip " << shots[0]->clip << " is shipped and plays";
    EXPECT_FLOAT_EQ(shots[0]->pan, 0.0f) << "the player's own gun is heard straight ahead";
  }
  // A change of weapon is ready to fire at once, so each step below starts with one.
  ASSERT_TRUE(weapons->select(0));
  audio().clear_events();
  ASSERT_TRUE(weapons->fire());
  ASSERT_TRUE(weapons->reload());
  ASSERT_FALSE(audio().events().empty());
  EXPECT_EQ(audio().events().back().clip, "reload");

  // With sound effects switched off in the settings the guns are silent.
  prefs().set_int(pref_keys::SoundValue, 1);
  ASSERT_TRUE(weapons->select(2));
  audio().clear_events();
  ASSERT_TRUE(weapons->fire());
  ASSERT_TRUE(weapons->reload());
  for (const AudioEvent& e : audio().events()) EXPECT_NE(e.kind, AudioEventKind::kOneShot) << e.clip;
  EXPECT_TRUE(warnings().empty()) << joined(warnings());
}

TEST_F(ShippedSound, OnlyTheSoundManagerAndThePlayersGunPlayFlatInAMissionAndItsTemplates) {
  start_level(1, 4, 0);
  seconds(0.5);
  for (const char* templ : {"Creature_Bear", "Creature_Bull", "Creature_Dino", "Creature_Elephant", "Creature_Giraffe",
                            "Creature_Kingkong", "Creature_Lion", "Creature_Rhinoceros", "Creature_Stag", "Creature_Wolf",
                            "Creature_Zebra", "Enemy_Soldier", "Ambient_Animal"})
    spawn_at(templ, {0, 0, 0});
  frames(1);
  int spatial = 0;
  for (const AudioSource* s : AudioSource::all()) {
    if (s->destroyed()) continue;
    // The manager's music and jingles, and the player's own gun, are heard at the ear.
    const bool at_the_ear =
        s->object().get_component<Sound_Controller>() != nullptr || s->object().get_component<FpsWeapons>() != nullptr;
    EXPECT_EQ(s->spatial, !at_the_ear) << s->object().path();
    if (s->spatial) {
      EXPECT_GT(s->max_distance, s->min_distance) << s->object().path();
      ++spatial;
    }
  }
  EXPECT_GT(spatial, 20);
}

}  // namespace
}  // namespace hf::test
