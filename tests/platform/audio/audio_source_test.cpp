// Audio sources in a scene: spatial ones placed for the listener every frame (distance, side,
// movement), the duck under a voice-over, and sources following their object's activation.

#include "platform/audio_source/audio_source.h"

#include <gtest/gtest.h>

#include "platform/audio/silent_audio_backend.h"
#include "platform/audio_source/ambient_calls.h"
#include "platform/audio_source/audio_mix.h"
#include "platform/core/services.h"
#include "support/recorder.h"

namespace hf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Builds a silent mono clip at 4000 Hz, so 1.0 s is 4000 zero samples. The tests here read events
// and voice states, not samples, so the length is what matters.
std::shared_ptr<const AudioClip> clip(const std::string& name, double seconds) {
  return AudioClip::from_samples(name, std::vector<int16_t>(static_cast<size_t>(seconds * 4000), 0), 4000, 1).value();
}

// Wires a silent backend, an engine and a listener together, so that a test can create sources,
// step frames and read what the backend recorded.
class SourceTest : public ::testing::Test {
 protected:
  SourceTest() {
    services().audio = &audio;
    ear = t.engine.create_object("Ear");  // at the origin, facing +Z: +X is its right
    install_audio_mix(t.engine, [this] { return ear; });
    // The silent backend's time moves on by the frame's dt here; without this no clip would come
    // to its end.
    t.engine.add_system(SystemPhase::Late, "clock", [this](float dt) { audio.advance(dt); });
  }
  // The services are global and point at this fixture's backend, so they are reset before the
  // members are destroyed.
  ~SourceTest() override { services() = Services{}; }

  /// A source at `at`; with `loop_clip`, that clip loops from the start.
  AudioSource* source_at(const char* name, glm::vec3 at, bool spatial = true, const AudioClipRef* loop_clip = nullptr) {
    SceneObject* o = t.engine.create_object(name);
    // The object stays inactive while the source is set up. Activation is what triggers
    // play_on_awake, and by then the clip, loop flag and distances must be in place.
    o->set_active(false);
    o->transform().set_position(at);
    auto* s = o->add_component<AudioSource>();
    s->spatial = spatial;
    if (loop_clip != nullptr) {
      s->clip = *loop_clip;
      s->loop = s->play_on_awake = true;
    }
    s->min_distance = 8.0f;
    s->max_distance = 200.0f;
    o->set_active(true);
    return s;
  }
  AudioClipRef roar{"roar", clip("roar", 1.0)};
  AudioClipRef drone{"drone", clip("drone", 2.0)};
  // Needs at least one recorded event, and returns a reference into the backend's list; copy it
  // before causing another event.
  const AudioEvent& last() const { return audio.events().back(); }

  // Declared before the engine so that it is destroyed after it: the engine's clock system refers
  // to this backend.
  SilentAudioBackend audio;
  test::TestEngine t;
  SceneObject* ear = nullptr;
};

// With distances of 8 and 200, the source 2 away is at full volume, the one 40 away is weakened,
// and the one 250 away is out of reach, so its one-shot is refused.
TEST_F(SourceTest, NearOnTheRightIsLouderThereThanFarOnTheLeftAndBeyondReachIsSilent) {
  AudioSource* near_right = source_at("NearRight", {2, 0, 0});
  AudioSource* far_left = source_at("FarLeft", {-40, 0, 0});
  AudioSource* gone = source_at("Gone", {0, 0, 250});
  AudioSource* menu = source_at("Menu", {-40, 0, 0}, false);
  t.frames(1);
  near_right->play_one_shot(roar);
  const AudioEvent right = last();
  far_left->play_one_shot(roar);
  const AudioEvent left = last();
  EXPECT_GT(right.right(), left.left());
  EXPECT_GT(right.right(), right.left());
  EXPECT_GT(left.left(), left.right());
  EXPECT_FLOAT_EQ(right.volume, 1.0f) << "within its minimum distance a sound is at full";
  gone->play_one_shot(roar);
  EXPECT_EQ(last().kind, AudioEventKind::kRefused);
  menu->play_one_shot(roar);
  EXPECT_FLOAT_EQ(last().left(), 1.0f) << "a flat source is heard as it is, wherever it sits";
  EXPECT_FLOAT_EQ(last().right(), 1.0f);
}

TEST_F(SourceTest, APlayingLoopFollowsItsSourceAndTheListener) {
  AudioSource* s = source_at("Passing", {30, 0, 5}, true, &drone);
  auto pan_now = [&] { return audio.voices().at(0).pan; };
  t.frames(1);
  EXPECT_GT(pan_now(), 0.8f);
  s->transform().set_position({-30, 0, 5});
  t.frames(1);
  EXPECT_LT(pan_now(), -0.8f) << "it crossed to the left while sounding";
  // Half a turn about Y swaps the listener's left and right, so a source that has not moved
  // changes sides.
  ear->transform().set_rotation(quat_from_euler_degrees({0, 180, 0}));
  t.frames(1);
  EXPECT_GT(pan_now(), 0.8f) << "the listener turned round: the left is now its right";
  const float before = audio.voices().at(0).volume;
  // The distance shrinks from about 30 to 5, inside the minimum of 8.
  ear->transform().set_position({-25, 0, 5});
  t.frames(1);
  EXPECT_GT(audio.voices().at(0).volume, 2.0f * before) << "walking up to it makes it louder";
}

TEST_F(SourceTest, WorldSoundsDuckUnderAVoiceAndComeBack) {
  source_at("World", {0, 0, 4}, true, &drone);
  AudioSource* voice = source_at("Voice", {0, 0, 0}, false);
  t.frames(1);
  EXPECT_FLOAT_EQ(audio.voices().at(0).volume, 1.0f);
  duck_world_sounds(1.0);
  voice->play_one_shot(roar);
  t.frames(12);  // 0.2 s: past the dip
  EXPECT_FLOAT_EQ(world_duck(), kDuckGain);
  // Voice 0 is the world loop, started first. The voice-over is a flat source, so it stays at 1
  // while the loop is ducked.
  for (const VoiceState& v : audio.voices())
    EXPECT_FLOAT_EQ(v.volume, v.source == audio.voices().at(0).source ? kDuckGain : 1.0f) << v.clip;
  // 96 frames are 1.6 s, which with the 0.2 s above makes 1.8 s; the 1 s voice ended well before.
  t.frames(60 + 36);  // the voice is over and the release done
  EXPECT_FLOAT_EQ(world_duck(), 1.0f);
  EXPECT_FLOAT_EQ(audio.voices().at(0).volume, 1.0f);
}

TEST_F(SourceTest, ALoopStopsWithItsObjectAndPlaysOnAwakeAgain) {
  AudioSource* s = source_at("Car", {0, 0, 0}, false, &drone);
  SceneObject* o = &s->object();
  EXPECT_TRUE(s->is_playing());
  o->set_active(false);
  EXPECT_FALSE(s->is_playing()) << "a hidden car's engine is not heard";
  o->set_active(true);
  EXPECT_TRUE(s->is_playing());
  // The object is still active here: disabling the component alone must silence it too.
  s->set_enabled(false);
  EXPECT_FALSE(s->is_playing());
}

TEST_F(SourceTest, AmbientCallsComeAtRandomAndStopWhenPaused) {
  SceneObject* o = t.engine.create_object("Tree");
  o->set_active(false);
  o->add_component<AudioSource>();
  auto* calls = o->add_component<AmbientCalls>();
  calls->clips = {roar, drone};
  calls->min_interval = 2.0f;
  calls->max_interval = 4.0f;
  o->set_active(true);
  EXPECT_LE(calls->next_call_in(), 4.0f);
  // 40 s with gaps of 2 to 4 s gives about 10 to 20 calls; the upper bound below leaves room for
  // one more.
  t.frames(60 * 40);
  int heard = 0;
  for (const AudioEvent& e : audio.events()) heard += e.kind == AudioEventKind::kOneShot ? 1 : 0;
  EXPECT_GE(heard, 10);
  EXPECT_LE(heard, 21);
  t.engine.set_time_scale(0.0f);
  const size_t before = audio.events().size();
  // 10 s is more than twice the longest gap, so a timer that ignored the time scale would have
  // fired.
  t.frames(60 * 10);
  EXPECT_EQ(audio.events().size(), before) << "a paused game hears no birds";
}

}  // namespace
}  // namespace hf
