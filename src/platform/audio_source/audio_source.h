#pragma once
// Sound on scene objects: AudioSource plays clips through the platform's audio backend, and
// AudioClipRef is how scene data names a clip (by file stem under assets/sounds). With no
// backend (a tool, a test that does not care) every operation is a quiet no-op.

#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/core/engine.h"

namespace hf {

struct AudioClipRef {
  std::string name;
  std::shared_ptr<const AudioClip> clip;  ///< Null when unnamed or the file did not load.
  bool is_set() const { return !name.empty(); }
};

/// Resolves a clip by name through the clip library in services(); null clip if none.
AudioClipRef audio_clip(std::string_view name);

template <>
struct FieldCodec<AudioClipRef> {
  static constexpr const char* kName = "audio clip";
  static bool read(const Json& j, AudioClipRef& v, LoadContext& c);
};

class AudioSource : public Component {
 public:
  AudioClipRef clip;          ///< The source's own clip (music, engine loop, ...).
  float volume = 1.0f;        ///< [Limit: 0..1]
  bool loop = false;
  bool play_on_awake = false; ///< Starts the clip as soon as the object is created.

  /// Plays the own clip from the beginning.
  void play();
  void stop();
  bool is_playing() const;
  /// Plays `c` once at volume × scale over whatever already plays.
  void play_one_shot(const AudioClipRef& c, float volume_scale = 1.0f);
  void set_clip(AudioClipRef c);
  void set_volume(float v);

  static void reflect(Reflect<AudioSource>& r);

 protected:
  void on_created() override;
  void on_destroyed() override;

 private:
  SourceId source_{};
};

}  // namespace hf
