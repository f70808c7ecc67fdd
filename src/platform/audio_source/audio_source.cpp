/*
 * Ties a component to one backend source: its fields are sent when it is created, and later calls
 * forward to the backend through source_. Placement runs from the listener, duck and gate of the
 * last mix step through place(), which remembers what it last sent and skips changes too small to
 * hear. Clip names become shared clips through the library in services(). Without a backend
 * source_ stays invalid, and every forwarding method checks for that first.
 */
#include "platform/audio_source/audio_source.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/audio/audio_clip_library.h"
#include "platform/core/services.h"
#include "platform/core/trace.h"

namespace hf {

namespace {

// Changes smaller than these are not sent: below what an ear tells apart, and it spares the
// mixer thread a lock per source every frame for a creature that stands still.
constexpr float kGainStep = 0.002f;
constexpr float kPanStep = 0.005f;

// A function-local static is built on first use, so a source constructed during static
// initialisation still finds the list ready.
std::vector<AudioSource*>& registry() {
  static std::vector<AudioSource*> sources;
  return sources;
}

}  // namespace

AudioClipRef audio_clip(std::string_view name) {
  AudioClipRef ref{std::string(name), nullptr};
  if (!name.empty())
    if (AudioClipLibrary* lib = services().clips) ref.clip = lib->get(name);
  return ref;
}

bool FieldCodec<AudioClipRef>::read(const Json& j, AudioClipRef& v, LoadContext& c) {
  // An explicit null clears the reference, so data can take away a clip set earlier.
  if (j.is_null()) {
    v = {};
    return true;
  }
  if (!j.is_string()) {
    c.error("expected the name of a sound clip");
    return false;
  }
  const std::string name = j.get<std::string>();
  // Without a library the name cannot be checked, so it is accepted and resolves to a null clip.
  if (AudioClipLibrary* lib = services().clips) {
    if (!lib->has(name)) {
      c.error("no sound clip named '" + name + "' in " + lib->directory().string());
      return false;
    }
  }
  // A checking pass reports errors but leaves the target value as it was.
  if (c.checking()) return true;
  v = audio_clip(name);
  return true;
}

void AudioSource::reflect(Reflect<AudioSource>& r) {
  r.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("play_on_awake", &AudioSource::play_on_awake)
      .field("spatial", &AudioSource::spatial)
      .field("min_distance", &AudioSource::min_distance)
      .field("max_distance", &AudioSource::max_distance)
      .field("rolloff", &AudioSource::rolloff)
      .method("Play", &AudioSource::play)
      .method("Stop", &AudioSource::stop);
}

AudioSource::AudioSource() { registry().push_back(this); }
AudioSource::~AudioSource() { std::erase(registry(), this); }
const std::vector<AudioSource*>& AudioSource::all() { return registry(); }

void AudioSource::on_created() {
  if (spatial && !(max_distance > min_distance && min_distance > 0.0f))
    spdlog::warn("{}: AudioSource distances {} .. {} m are out of order; it fades over the metre past the minimum",
                 object().path(), min_distance, max_distance);
  // Values set before this point live only in the fields and are sent here. Afterwards, writing
  // clip or volume directly does not reach the backend; set_clip and set_volume do both.
  AudioBackend* audio = services().audio;
  if (audio == nullptr) return;
  source_ = audio->create_source();
  audio->set_clip(source_, clip.clip);
  audio->set_volume(source_, volume);
  audio->set_loop(source_, loop);
}

void AudioSource::on_enabled() {
  if (play_on_awake) play();
}

void AudioSource::on_disabled() {
  if (is_playing()) stop();
}

void AudioSource::on_destroyed() {
  if (AudioBackend* audio = services().audio; audio && source_.valid()) audio->destroy_source(source_);
  // The cleared id turns any later call on this source into a no-op.
  source_ = {};
}

void AudioSource::place() {
  AudioBackend* audio = services().audio;
  if (audio == nullptr || !source_.valid() || !spatial) return;
  Placement p;
  if (const std::optional<Listener> listener = audio_listener())
    p = place_for(*listener, transform().position(), min_distance, max_distance, rolloff);
  // Duck and gate multiply the distance gain: 0.8 under a full duck of 0.45 gives 0.36, and a
  // closed gate gives 0 at any distance.
  p.gain *= world_duck() * world_gate();
  // Silence and full level are always reached exactly, however small the last step to them.
  const bool to_end = (p.gain == 0.0f || p.gain == 1.0f) && p.gain != sent_gain_;
  // Compared with what was last sent, not last computed, so slow drift adds up: from 0.500, a move
  // to 0.5015 is skipped but the next to 0.503 goes out. Both gain and pan must be within their
  // steps to skip.
  if (!to_end && std::fabs(p.gain - sent_gain_) < kGainStep && std::fabs(p.pan - sent_pan_) < kPanStep) return;
  sent_gain_ = p.gain;
  sent_pan_ = p.pan;
  audio->set_placement(source_, p.gain, p.pan);
}

void AudioSource::play() {
  AudioBackend* audio = services().audio;
  if (audio == nullptr || !source_.valid()) return;
  // Placed before starting, so the first samples do not sound at a position left from an earlier
  // placement. It does nothing for a flat source.
  place();
  audio->play(source_);
}

void AudioSource::stop() {
  if (AudioBackend* audio = services().audio; audio && source_.valid()) audio->stop(source_);
}

bool AudioSource::is_playing() const {
  AudioBackend* audio = services().audio;
  return audio && source_.valid() && audio->is_playing(source_);
}

void AudioSource::play_one_shot(const AudioClipRef& c, float volume_scale) {
  AudioBackend* audio = services().audio;
  if (audio == nullptr || !source_.valid() || !c.clip) return;
  place();
  audio->play_one_shot(source_, c.clip, volume_scale);
  if (spatial) HF_TRACE("sound_at", {{"clip", c.name}, {"gain", sent_gain_}, {"pan", sent_pan_}});
}

void AudioSource::set_clip(AudioClipRef c) {
  // The field is updated even when there is no backend source yet; on_created sends it once there
  // is one.
  clip = std::move(c);
  if (AudioBackend* audio = services().audio; audio && source_.valid()) audio->set_clip(source_, clip.clip);
}

void AudioSource::set_volume(float v) {
  volume = v;
  if (AudioBackend* audio = services().audio; audio && source_.valid()) audio->set_volume(source_, v);
}

void AudioSource::set_pitch(float p) {
  // NaN is caught first because std::clamp would hand it back unchanged. Otherwise 8 becomes 4 and
  // 0.1 becomes 0.25.
  const float clamped = std::isnan(p) ? 1.0f : std::clamp(p, kMinPitch, kMaxPitch);
  if (clamped == pitch_) return;
  pitch_ = clamped;
  if (AudioBackend* audio = services().audio; audio && source_.valid()) audio->set_pitch(source_, pitch_);
}

}  // namespace hf
