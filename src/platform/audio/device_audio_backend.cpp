#include "platform/audio/device_audio_backend.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>

#include <spdlog/spdlog.h>

namespace hf {

// The first sign of an output settles the answer, and a path that cannot be examined counts as
// absent.
bool audio_output_may_exist() {
#if defined(__linux__) && !defined(__ANDROID__)
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::string(v) : std::string();
  };
  // Either variable can point to an output that leaves no trace in the local paths checked below,
  // so it is enough by itself. One set to an empty string counts as unset.
  if (!env("SDL_AUDIODRIVER").empty() || !env("PULSE_SERVER").empty()) return true;
  if (const std::string run = env("XDG_RUNTIME_DIR"); !run.empty()) {
    if (fs::exists(fs::path(run) / "pulse" / "native", ec) || fs::exists(fs::path(run) / "pipewire-0", ec)) return true;
  }
  if (fs::exists("/run/pulse/native", ec) || fs::exists("/var/run/pulse/native", ec)) return true;
  // ALSA names playback devices pcmC<card>D<device>p.
  for (const fs::directory_entry& e : fs::directory_iterator("/dev/snd", ec)) {
    const std::string n = e.path().filename().string();
    // "pcmC0D0p" matches, while the capture device "pcmC0D0c" does not.
    if (n.rfind("pcmC", 0) == 0 && !n.empty() && n.back() == 'p') return true;
  }
  return false;
#else
  return true;
#endif
}

std::unique_ptr<DeviceAudioBackend> DeviceAudioBackend::start() {
  std::unique_ptr<DeviceAudioBackend> b(new DeviceAudioBackend());
  if (!audio_output_may_exist()) {
    spdlog::info("audio: no sound card or sound server on this machine; running silent");
    return b;
  }
  b->opening_ = std::async(std::launch::async, [] { return MixerAudioBackend::open(); });
  return b;
}

// A device still opening is waited for (the future's destructor does so) and closed with it.
DeviceAudioBackend::~DeviceAudioBackend() = default;

void DeviceAudioBackend::tick(double seconds) {
  if (!device_) stand_in_.advance(seconds);
  // A zero wait only polls, so the frame never blocks here. get() leaves the future invalid, so
  // the result is handled once and opening() turns false.
  if (opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) settle(opening_.get());
}

void DeviceAudioBackend::wait() {
  if (opening_.valid()) settle(opening_.get());
}

void DeviceAudioBackend::settle(MixerAudioBackend::OpenResult opened) {
  // With no device to replay on, the queued one-shots would only keep their clips in memory.
  if (!opened.backend) pending_.clear();
  if (opened.backend) {
    adopt(std::move(opened.backend));
  } else {
    spdlog::warn("audio: running silent: {}", opened.error);
  }
}

// Recreates each source on the device, then replays recent one-shots. The table must be rewritten
// first, because the replay looks up device handles through it.
void DeviceAudioBackend::adopt(std::unique_ptr<MixerAudioBackend> device) {
  std::unordered_map<uint32_t, SourceState> states;
  for (auto& [id, state] : stand_in_.sources()) states.emplace(id.value, std::move(state));
  device->set_master_volume(stand_in_.master_volume());
  ids_.for_each([&](SourceId, SourceId& in) {
    const SourceId moved = device->create_source();
    if (auto it = states.find(in.value); it != states.end() && moved.valid()) {
      const SourceSettings& s = it->second.settings;
      device->set_clip(moved, s.clip);
      device->set_volume(moved, s.volume);
      device->set_loop(moved, s.loop);
      device->set_placement(moved, s.gain, s.pan);
      device->set_pitch(moved, s.pitch);
      // Comes after set_loop, which takes effect only at the next play(). A loop restarts from its
      // beginning, and an own clip that does not loop is not carried over.
      if (it->second.looping_now) device->play(moved);
    }
    stand_in_.destroy_source(in);
    in = moved;
  });
  device_ = std::move(device);
  for (PendingShot& p : pending_)
    if (stand_in_.now() - p.at <= kReplaySeconds)
      if (const SourceId* in = ids_.find(p.source); in != nullptr && in->valid())
        device_->play_one_shot(*in, std::move(p.clip), p.volume_scale);
  pending_.clear();
}

SourceId DeviceAudioBackend::inner(SourceId source, std::string_view op) const {
  const SourceId* in = ids_.find(source);
  if (in == nullptr) {
    spdlog::warn("audio: {} on unknown source {:#x}", op, source.value);
    return {};
  }
  return *in;
}

SourceId DeviceAudioBackend::create_source() {
  const SourceId made = current().create_source();
  if (!made.valid()) return {};
  const SourceId ours = ids_.create();
  if (!ours.valid()) {
    // Without a table entry nothing could reach the new inner source again, so it is released at
    // once.
    current().destroy_source(made);
    return {};
  }
  *ids_.find(ours) = made;
  return ours;
}

void DeviceAudioBackend::destroy_source(SourceId source) {
  const SourceId in = inner(source, "destroy_source");
  if (!in.valid()) return;
  current().destroy_source(in);
  ids_.destroy(source);
}

// Translates the handle and calls the same-named method on the current backend. An unknown handle
// is logged under that name and the call dropped. __VA_OPT__ omits the comma for play and stop,
// which take no further arguments.
#define HF_FORWARD(op, ...)                                \
  do {                                                     \
    if (const SourceId in = inner(source, #op); in.valid()) \
      current().op(in __VA_OPT__(, ) __VA_ARGS__);         \
  } while (false)

void DeviceAudioBackend::set_clip(SourceId source, std::shared_ptr<const AudioClip> clip) { HF_FORWARD(set_clip, std::move(clip)); }
void DeviceAudioBackend::set_volume(SourceId source, float volume) { HF_FORWARD(set_volume, volume); }
void DeviceAudioBackend::set_loop(SourceId source, bool loop) { HF_FORWARD(set_loop, loop); }
void DeviceAudioBackend::play(SourceId source) { HF_FORWARD(play); }
void DeviceAudioBackend::stop(SourceId source) { HF_FORWARD(stop); }
void DeviceAudioBackend::play_one_shot(SourceId source, std::shared_ptr<const AudioClip> clip, float volume_scale) {
  if (!device_ && opening_.valid() && clip) {
    // When full, the oldest shot makes room, being the first to grow too old for replay.
    if (pending_.size() >= kMaxPendingShots) pending_.erase(pending_.begin());
    pending_.push_back({source, clip, volume_scale, stand_in_.now()});
  }
  HF_FORWARD(play_one_shot, std::move(clip), volume_scale);
}
void DeviceAudioBackend::set_placement(SourceId source, float gain, float pan) { HF_FORWARD(set_placement, gain, pan); }
void DeviceAudioBackend::set_pitch(SourceId source, float pitch) { HF_FORWARD(set_pitch, pitch); }

#undef HF_FORWARD

bool DeviceAudioBackend::is_playing(SourceId source) const {
  const SourceId in = inner(source, "is_playing");
  return in.valid() && current().is_playing(in);
}

}  // namespace hf
