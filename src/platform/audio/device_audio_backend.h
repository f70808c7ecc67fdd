#pragma once
// The game's sound on the machine's device, opened off the start-up path. Opening a device
// means probing sound servers and ALSA, which can take longer than loading the first scene, so
// it runs on a worker thread while the game starts; until it is open, sources play into a
// silent backend that keeps what each one is set to. When the device opens, every source moves
// over and the loops that were sounding (music, engines, rotors) start on it, and a one-shot
// asked for in the last half second (the splash's jingle) plays then, a moment late rather than
// not at all. A machine that certainly has no sound output is silent from the start, without a
// probe.
//
// Handles stay the same across the move: this backend hands out its own and maps them.
// Not thread-safe, like every backend: call from the game thread, including tick().

#include <future>
#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/mixer_audio_backend.h"
#include "platform/audio/silent_audio_backend.h"
#include "platform/audio/source_table.h"

namespace hf {

/// False only when this machine certainly has nowhere to send sound: no driver asked for by
/// SDL_AUDIODRIVER, no PulseAudio or PipeWire server to reach and no ALSA playback device.
/// Elsewhere than Linux it cannot tell, and says true.
bool audio_output_may_exist();

class DeviceAudioBackend final : public AudioBackend {
 public:
  /// Starts opening the device in the background, or stays silent when there is none.
  static std::unique_ptr<DeviceAudioBackend> start();
  ~DeviceAudioBackend() override;
  DeviceAudioBackend(const DeviceAudioBackend&) = delete;
  DeviceAudioBackend& operator=(const DeviceAudioBackend&) = delete;

  /// Once a frame: moves to the device if it has opened since, and keeps the silent
  /// stand-in's clock while there is none.
  void tick(double seconds);
  /// Blocks until the device has opened or failed, then acts on it as tick() would.
  void wait();
  bool opening() const { return opening_.valid(); }
  bool on_device() const { return device_ != nullptr; }

  SourceId create_source() override;
  void destroy_source(SourceId source) override;
  void set_clip(SourceId source, std::shared_ptr<const AudioClip> clip) override;
  void set_volume(SourceId source, float volume) override;
  void set_loop(SourceId source, bool loop) override;
  void play(SourceId source) override;
  void stop(SourceId source) override;
  bool is_playing(SourceId source) const override;
  void play_one_shot(SourceId source, std::shared_ptr<const AudioClip> clip, float volume_scale) override;
  void set_placement(SourceId source, float gain, float pan) override;
  void set_pitch(SourceId source, float pitch) override;
  int voice_count() const override { return current().voice_count(); }
  void set_master_volume(float volume) override { current().set_master_volume(volume); }
  float master_volume() const override { return current().master_volume(); }
  std::string_view name() const override { return device_ ? "mixer" : "silent"; }

 private:
  DeviceAudioBackend() : ids_(kMaxSources) {}
  AudioBackend& current() { return device_ ? static_cast<AudioBackend&>(*device_) : stand_in_; }
  const AudioBackend& current() const { return device_ ? static_cast<const AudioBackend&>(*device_) : stand_in_; }
  /// The current backend's handle for ours; invalid (and warned) when ours is unknown.
  SourceId inner(SourceId source, std::string_view op) const;
  void settle(MixerAudioBackend::OpenResult opened);
  void adopt(std::unique_ptr<MixerAudioBackend> device);

  /// A one-shot asked for while the device opens.
  struct PendingShot {
    SourceId source;  ///< Ours.
    std::shared_ptr<const AudioClip> clip;
    float volume_scale = 1.0f;
    double at = 0.0;  ///< Stand-in time it was asked for.
  };
  /// How late a one-shot may still start on the device that has just opened: later than this
  /// it would land out of step with what caused it.
  static constexpr double kReplaySeconds = 0.5;
  /// One-shots kept for replay: the first moments of a scene ask for a handful at most.
  static constexpr size_t kMaxPendingShots = 16;

  SilentAudioBackend stand_in_;
  std::vector<PendingShot> pending_;
  std::unique_ptr<MixerAudioBackend> device_;
  std::future<MixerAudioBackend::OpenResult> opening_;
  audio_detail::SourceTable<SourceId> ids_;  ///< Our handle -> the current backend's.
};

}  // namespace hf
