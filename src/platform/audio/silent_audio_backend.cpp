/*
 * Simulates playback with a list of voices, each holding the time it will end, and a bounded log
 * of requests. Setters write to a source's slot; play() and play_one_shot() build a voice, let
 * start_voice() put it to the voice limits, then log the outcome. Loudness and pan are read from
 * the slot when asked for, so a volume or placement change reaches voices that are already
 * sounding. Time stands still until advance() moves it and removes the voices that have ended.
 */
#include "platform/audio/silent_audio_backend.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

namespace hf {

SilentAudioBackend::SilentAudioBackend() : sources_(kMaxSources) {
  // record() trims before it appends, so the log never outgrows this reservation.
  events_.reserve(kMaxEvents);
  voices_.reserve(kMaxVoices);
}

SilentAudioBackend::Slot* SilentAudioBackend::slot_or_warn(SourceId source, std::string_view op) {
  Slot* slot = sources_.find(source);
  if (slot == nullptr) spdlog::warn("audio: {} on unknown source {:#x}", op, source.value);
  return slot;
}

// Const queries such as is_playing() come through here, so the overload it calls must not modify
// the backend.
const SilentAudioBackend::Slot* SilentAudioBackend::slot_or_warn(SourceId source, std::string_view op) const {
  return const_cast<SilentAudioBackend*>(this)->slot_or_warn(source, op);
}

void SilentAudioBackend::record(AudioEventKind kind, SourceId source, const AudioClip* clip, float volume,
                                float scale, float pan) {
  // Erasing from the front shifts the remaining events, so half go at once instead of one per
  // request. At 4096 events, 2048 are dropped and the new one becomes the 2049th.
  if (events_.size() >= kMaxEvents) {
    const size_t half = kMaxEvents / 2;
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(half));
    dropped_ += half;
  }
  // `volume` arrives as source volume x placement gain; master and scale are applied here. With
  // master 0.5, volume 0.8 and scale 0.5 the event stores 0.2.
  events_.push_back(AudioEvent{kind, source, clip ? clip->name() : std::string(), master_ * volume * scale, scale,
                               pan, now_});
}

// Leaves out the master volume, so voices are compared on their own levels; voices() multiplies it
// in for the listener.
float SilentAudioBackend::loudness(const Voice& v) const {
  const Slot* s = sources_.find(v.source);
  return s != nullptr ? s->volume * s->gain * v.scale : 0.0f;
}

bool SilentAudioBackend::start_voice(Voice v, const Slot& slot) {
  std::vector<VoiceInfo> playing;
  playing.reserve(voices_.size());
  // Must keep the order of voices_, because the verdict's evict index is used directly on that
  // list.
  for (const Voice& p : voices_) playing.push_back({p.clip.get(), p.own_clip, loudness(p), p.order});
  const VoiceVerdict verdict =
      admit_voice(playing, {v.clip.get(), v.own_clip, slot.volume * slot.gain * v.scale, next_order_});
  if (!verdict.admit) return false;
  // Erasing in place, rather than swapping with the last voice, keeps the list in start order,
  // which voices() relies on.
  if (verdict.evict >= 0) voices_.erase(voices_.begin() + verdict.evict);
  v.order = next_order_++;
  voices_.push_back(std::move(v));
  return true;
}

// One-shots of the same source play on.
void SilentAudioBackend::stop_own(SourceId source) {
  std::erase_if(voices_, [source](const Voice& v) { return v.own_clip && v.source == source; });
}

SourceId SilentAudioBackend::create_source() {
  const SourceId id = sources_.create();
  if (!id.valid()) spdlog::warn("audio: all {} sources are in use; no new source", kMaxSources);
  return id;
}

void SilentAudioBackend::destroy_source(SourceId source) {
  if (!sources_.destroy(source)) {
    spdlog::warn("audio: destroy_source on unknown source {:#x}", source.value);
    return;
  }
  std::erase_if(voices_, [source](const Voice& v) { return v.source == source; });
}

void SilentAudioBackend::set_clip(SourceId source, std::shared_ptr<const AudioClip> clip) {
  if (Slot* s = slot_or_warn(source, "set_clip")) {
    s->clip = std::move(clip);
    // Logs nothing: a clip cut off by a change of clip leaves no kStop event.
    stop_own(source);
  }
}

void SilentAudioBackend::set_volume(SourceId source, float volume) {
  if (Slot* s = slot_or_warn(source, "set_volume")) s->volume = clamp_volume(volume, "set_volume");
}

void SilentAudioBackend::set_loop(SourceId source, bool loop) {
  if (Slot* s = slot_or_warn(source, "set_loop")) s->loop = loop;
}

void SilentAudioBackend::play(SourceId source) {
  Slot* s = slot_or_warn(source, "play");
  if (s == nullptr) return;
  // Comes before start_voice() so the source's previous run does not count against the limits. If
  // the new run is refused, the old one stays stopped.
  stop_own(source);
  if (!s->clip) {
    record(AudioEventKind::kPlay, source, nullptr, s->volume * s->gain, 1.0f, s->pan);
    return;
  }
  // An infinite end keeps a loop alive through every comparison with now_. Otherwise a 1.5 s clip
  // started at 2.0 ends at 3.5.
  const double end = s->loop ? std::numeric_limits<double>::infinity() : now_ + s->clip->length_seconds();
  const bool started = start_voice(Voice{source, s->clip, true, s->loop, 1.0f, end, 0}, *s);
  record(started ? AudioEventKind::kPlay : AudioEventKind::kRefused, source, s->clip.get(), s->volume * s->gain, 1.0f,
         s->pan);
}

void SilentAudioBackend::stop(SourceId source) {
  Slot* s = slot_or_warn(source, "stop");
  if (s == nullptr) return;
  // Logged even when nothing was sounding.
  record(AudioEventKind::kStop, source, s->clip.get(), s->volume * s->gain, 1.0f, s->pan);
  stop_own(source);
}

bool SilentAudioBackend::is_playing(SourceId source) const {
  if (slot_or_warn(source, "is_playing") == nullptr) return false;
  // The strict comparison means a zero-length clip never counts as playing, though its voice stays
  // listed until the next advance().
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.own_clip && v.source == source && v.end > now_; });
}

// Does not stop earlier voices, so repeated one-shots overlap. A null clip is ignored without an
// event.
void SilentAudioBackend::play_one_shot(SourceId source, std::shared_ptr<const AudioClip> clip, float volume_scale) {
  Slot* s = slot_or_warn(source, "play_one_shot");
  if (s == nullptr || !clip) return;
  const float scale = clamp_volume(volume_scale, "play_one_shot scale");
  const AudioClip* raw = clip.get();
  const bool started = start_voice(Voice{source, std::move(clip), false, false, scale, now_ + raw->length_seconds(), 0}, *s);
  record(started ? AudioEventKind::kOneShot : AudioEventKind::kRefused, source, raw, s->volume * s->gain, scale, s->pan);
}

void SilentAudioBackend::set_placement(SourceId source, float gain, float pan) {
  if (Slot* s = slot_or_warn(source, "set_placement")) {
    s->gain = clamp_volume(gain, "placement gain");
    // NaN is caught first because std::clamp would pass it through.
    s->pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
  }
}

void SilentAudioBackend::set_pitch(SourceId source, float pitch) {
  // Pitch does not alter a voice's end time; it shows up in voices() for looping own clips.
  if (Slot* s = slot_or_warn(source, "set_pitch")) s->pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
}

int SilentAudioBackend::voice_count() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [this](const Voice& v) { return v.end > now_; }));
}

int SilentAudioBackend::active_one_shots(SourceId source) const {
  if (slot_or_warn(source, "active_one_shots") == nullptr) return 0;
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
    return !v.own_clip && v.source == source && v.end > now_;
  }));
}

std::vector<VoiceState> SilentAudioBackend::voices() const {
  std::vector<VoiceState> out;
  for (const Voice& v : voices_) {
    const Slot* s = sources_.find(v.source);
    if (s == nullptr || v.end <= now_) continue;
    out.push_back(VoiceState{v.source, v.clip->name(), v.own_clip, master_ * loudness(v), s->pan,
                             v.own_clip && v.loops ? s->pitch : 1.0f});
  }
  return out;
}

std::vector<std::pair<SourceId, SourceState>> SilentAudioBackend::sources() const {
  std::vector<std::pair<SourceId, SourceState>> out;
  sources_.for_each([&](SourceId id, const Slot& s) {
    // No check against now_ is needed, since a looping voice has an infinite end.
    const bool looping = std::any_of(voices_.begin(), voices_.end(),
                                     [&](const Voice& v) { return v.own_clip && v.source == id && v.loops; });
    out.push_back({id, SourceState{s, looping}});
  });
  return out;
}

void SilentAudioBackend::set_master_volume(float volume) { master_ = clamp_volume(volume, "master volume"); }

void SilentAudioBackend::advance(double seconds) {
  // The negated comparison also rejects NaN. Infinity is refused because it would make now_ reach
  // the end of looping voices and remove them.
  if (!(seconds >= 0.0) || !std::isfinite(seconds)) {
    spdlog::warn("audio: advance({}) ignored; time only moves forward by a finite amount", seconds);
    return;
  }
  now_ += seconds;
  std::erase_if(voices_, [this](const Voice& v) { return v.end <= now_; });
}

}  // namespace hf
