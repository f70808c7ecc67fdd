#include "platform/audio_source/audio_source.h"

#include <spdlog/spdlog.h>

#include "platform/audio/audio_clip_library.h"
#include "platform/core/services.h"

namespace hf {

AudioClipRef audio_clip(std::string_view name) {
  AudioClipRef ref{std::string(name), nullptr};
  if (!name.empty())
    if (AudioClipLibrary* lib = services().clips) ref.clip = lib->get(name);
  return ref;
}

bool FieldCodec<AudioClipRef>::read(const Json& j, AudioClipRef& v, LoadContext& c) {
  if (j.is_null()) {
    v = {};
    return true;
  }
  if (!j.is_string()) {
    c.error("expected the name of a sound clip");
    return false;
  }
  const std::string name = j.get<std::string>();
  if (AudioClipLibrary* lib = services().clips) {
    if (!lib->has(name)) {
      c.error("no sound clip named '" + name + "' in " + lib->directory().string());
      return false;
    }
  }
  if (c.checking()) return true;
  v = audio_clip(name);
  return true;
}

void AudioSource::reflect(Reflect<AudioSource>& r) {
  r.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("play_on_awake", &AudioSource::play_on_awake)
      .method("Play", &AudioSource::play)
      .method("Stop", &AudioSource::stop);
}
HF_REGISTER_COMPONENT(AudioSource);

void AudioSource::on_created() {
  AudioBackend* audio = services().audio;
  if (audio == nullptr) return;
  source_ = audio->create_source();
  audio->set_clip(source_, clip.clip);
  audio->set_volume(source_, volume);
  audio->set_loop(source_, loop);
  if (play_on_awake) play();
}

void AudioSource::on_destroyed() {
  if (AudioBackend* audio = services().audio; audio && source_.valid()) audio->destroy_source(source_);
  source_ = {};
}

void AudioSource::play() {
  if (AudioBackend* audio = services().audio; audio && source_.valid()) audio->play(source_);
}

void AudioSource::stop() {
  if (AudioBackend* audio = services().audio; audio && source_.valid()) audio->stop(source_);
}

bool AudioSource::is_playing() const {
  AudioBackend* audio = services().audio;
  return audio && source_.valid() && audio->is_playing(source_);
}

void AudioSource::play_one_shot(const AudioClipRef& c, float volume_scale) {
  if (AudioBackend* audio = services().audio; audio && source_.valid() && c.clip)
    audio->play_one_shot(source_, c.clip, volume_scale);
}

void AudioSource::set_clip(AudioClipRef c) {
  clip = std::move(c);
  if (AudioBackend* audio = services().audio; audio && source_.valid()) audio->set_clip(source_, clip.clip);
}

void AudioSource::set_volume(float v) {
  volume = v;
  if (AudioBackend* audio = services().audio; audio && source_.valid()) audio->set_volume(source_, v);
}

}  // namespace hf
