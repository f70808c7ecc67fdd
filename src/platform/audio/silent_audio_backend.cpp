#include "platform/audio/silent_audio_backend.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

namespace hf {

SilentAudioBackend::SilentAudioBackend() : sources_(kMaxSources) { events_.reserve(kMaxEvents); }

SilentAudioBackend::Slot* SilentAudioBackend::slot_or_warn(SourceId source, std::string_view op) {
  Slot* slot = sources_.find(source);
  if (slot == nullptr) spdlog::warn("audio: {} on unknown source {:#x}", op, source.value);
  return slot;
}

const SilentAudioBackend::Slot* SilentAudioBackend::slot_or_warn(SourceId source, std::string_view op) const {
  return const_cast<SilentAudioBackend*>(this)->slot_or_warn(source, op);
}

void SilentAudioBackend::record(AudioEventKind kind, SourceId source, const AudioClip* clip, float volume,
                                float scale) {
  if (events_.size() >= kMaxEvents) {
    const size_t half = kMaxEvents / 2;
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(half));
    dropped_ += half;
  }
  events_.push_back(AudioEvent{kind, source, clip ? clip->name() : std::string(), master_ * volume * scale,
                               scale, now_});
}

SourceId SilentAudioBackend::create_source() {
  const SourceId id = sources_.create();
  if (!id.valid()) spdlog::warn("audio: all {} sources are in use; no new source", kMaxSources);
  return id;
}

void SilentAudioBackend::destroy_source(SourceId source) {
  if (!sources_.destroy(source)) spdlog::warn("audio: destroy_source on unknown source {:#x}", source.value);
}

void SilentAudioBackend::set_clip(SourceId source, std::shared_ptr<const AudioClip> clip) {
  if (Slot* s = slot_or_warn(source, "set_clip")) {
    s->clip = std::move(clip);
    s->playing = false;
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
  record(AudioEventKind::kPlay, source, s->clip.get(), s->volume, 1.0f);
  s->playing = s->clip != nullptr;
  s->playing_loops = s->loop;
  s->started = now_;
}

void SilentAudioBackend::stop(SourceId source) {
  Slot* s = slot_or_warn(source, "stop");
  if (s == nullptr) return;
  record(AudioEventKind::kStop, source, s->clip.get(), s->volume, 1.0f);
  s->playing = false;
}

bool SilentAudioBackend::is_playing(SourceId source) const {
  const Slot* s = slot_or_warn(source, "is_playing");
  if (s == nullptr || !s->playing || !s->clip) return false;
  return s->playing_loops || now_ - s->started < s->clip->length_seconds();
}

void SilentAudioBackend::play_one_shot(SourceId source, std::shared_ptr<const AudioClip> clip, float volume_scale) {
  Slot* s = slot_or_warn(source, "play_one_shot");
  if (s == nullptr || !clip) return;
  const float scale = clamp_volume(volume_scale, "play_one_shot scale");
  record(AudioEventKind::kOneShot, source, clip.get(), s->volume, scale);
  std::erase_if(s->one_shot_ends, [this](double end) { return end <= now_; });
  s->one_shot_ends.push_back(now_ + clip->length_seconds());
}

int SilentAudioBackend::active_one_shots(SourceId source) const {
  const Slot* s = slot_or_warn(source, "active_one_shots");
  if (s == nullptr) return 0;
  return static_cast<int>(std::count_if(s->one_shot_ends.begin(), s->one_shot_ends.end(),
                                        [this](double end) { return end > now_; }));
}

void SilentAudioBackend::set_master_volume(float volume) { master_ = clamp_volume(volume, "master volume"); }

void SilentAudioBackend::advance(double seconds) {
  if (!(seconds >= 0.0) || !std::isfinite(seconds)) {
    spdlog::warn("audio: advance({}) ignored; time only moves forward by a finite amount", seconds);
    return;
  }
  now_ += seconds;
}

}  // namespace hf
