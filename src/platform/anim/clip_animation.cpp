#include "platform/anim/clip_animation.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <spdlog/spdlog.h>

namespace hf {

void AnimClip::reflect(Reflect<AnimClip>& r) {
  r.field("name", &AnimClip::name)
      .field("length", &AnimClip::length)
      .field("wrap", &AnimClip::wrap)
      .field("loop", &AnimClip::loop)
      .field("speed", &AnimClip::speed)
      .field("events", &AnimClip::events);
}

namespace anim_detail {

bool read_clip(const Json& j, AnimClip& out, LoadContext& ctx) {
  static const std::vector<FieldInfo> fields = [] {
    std::vector<FieldInfo> f;
    hf::detail::record_fields<AnimClip>(f);
    return f;
  }();
  AnimClip clip;
  if (!hf::detail::read_record(fields, &clip, j, ctx, "clip")) return false;
  bool ok = true;
  if (clip.name.empty()) {
    ctx.error("the clip has no name");
    ok = false;
  }
  if (clip.length <= 0.0f) {
    ctx.error(fmt::format("clip '{}': length must be above 0 seconds, not {}", clip.name, clip.length));
    ok = false;
  }
  if (clip.speed < 0.0f) {
    ctx.error(fmt::format("clip '{}': speed must be 0 or more, not {}", clip.name, clip.speed));
    ok = false;
  }
  for (const AnimEvent& e : clip.events)
    if (e.time > clip.length) {
      ctx.error(fmt::format("clip '{}': event '{}' at {} s lies past the clip's end at {} s", clip.name, e.method,
                            e.time, clip.length));
      ok = false;
    }
  if (ok) out = std::move(clip);
  return ok;
}

}  // namespace anim_detail

int ClipAnimation::index_of(std::string_view name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

const AnimClip* ClipAnimation::find_clip(std::string_view name) const {
  const int i = index_of(name);
  return i < 0 ? nullptr : &clips[static_cast<size_t>(i)];
}

namespace {
template <class Track>
bool valid(const Track& t, size_t count) {
  return t.clip >= 0 && static_cast<size_t>(t.clip) < count;
}

std::string clip_names(const std::vector<AnimClip>& clips) {
  std::vector<std::string_view> names;
  for (const auto& c : clips) names.push_back(c.name);
  return names.empty() ? std::string("none") : fmt::format("{}", fmt::join(names, ", "));
}
}  // namespace

bool ClipAnimation::play(std::string_view name, bool restart) {
  const int i = index_of(name);
  if (i < 0) {
    spdlog::warn("{}: ClipAnimation has no clip '{}' (clips: {})", object().path(), name, clip_names(clips));
    return false;
  }
  ++generation_;
  previous_ = {};
  fade_seconds_ = fade_elapsed_ = 0.0f;
  if (current_.clip == i && current_.playing && !restart) return true;
  current_ = {i, 0.0, true};
  return true;
}

bool ClipAnimation::cross_fade(std::string_view name, float seconds) {
  const int i = index_of(name);
  if (i < 0) {
    spdlog::warn("{}: ClipAnimation has no clip '{}' (clips: {})", object().path(), name, clip_names(clips));
    return false;
  }
  if (current_.clip == i && current_.playing) return true;
  ++generation_;
  const Track from = current_;
  // Fading back to the clip that is fading out picks it up where it is.
  current_ = previous_.playing && previous_.clip == i ? previous_ : Track{i, 0.0, true};
  previous_ = from.playing ? from : Track{};
  fade_seconds_ = std::max(seconds, 0.0f);
  fade_elapsed_ = 0.0f;
  if (fade_seconds_ <= 0.0f) previous_ = {};
  return true;
}

void ClipAnimation::stop() {
  ++generation_;
  current_.playing = false;
  current_.time = 0.0;
  previous_ = {};
}

void ClipAnimation::stop(std::string_view name) {
  ++generation_;
  if (valid(previous_, clips.size()) && clips[static_cast<size_t>(previous_.clip)].name == name) previous_ = {};
  if (valid(current_, clips.size()) && clips[static_cast<size_t>(current_.clip)].name == name) {
    current_.playing = false;
    current_.time = 0.0;
  }
}

bool ClipAnimation::is_playing() const { return current_.playing || previous_.playing; }

bool ClipAnimation::is_playing(std::string_view name) const {
  auto named = [&](const Track& t) {
    return t.playing && valid(t, clips.size()) && clips[static_cast<size_t>(t.clip)].name == name;
  };
  return named(current_) || named(previous_);
}

std::string_view ClipAnimation::current_clip() const {
  return valid(current_, clips.size()) ? std::string_view(clips[static_cast<size_t>(current_.clip)].name)
                                        : std::string_view();
}

float ClipAnimation::local_time(const Track& t) const {
  if (!valid(t, clips.size())) return 0.0f;
  const AnimClip& c = clips[static_cast<size_t>(t.clip)];
  return anim_detail::wrap_time(t.time, c.length, c.effective_wrap());
}

float ClipAnimation::normalized_time() const {
  if (!valid(current_, clips.size())) return 0.0f;
  return std::clamp(local_time(current_) / clips[static_cast<size_t>(current_.clip)].length, 0.0f, 1.0f);
}

AnimPose ClipAnimation::pose() const {
  AnimPose p;
  if (current_.playing && valid(current_, clips.size())) {
    const AnimClip& c = clips[static_cast<size_t>(current_.clip)];
    p.clip = c.name;
    p.time = local_time(current_);
    p.normalized_time = std::clamp(p.time / c.length, 0.0f, 1.0f);
  }
  if (previous_.playing && valid(previous_, clips.size())) {
    const AnimClip& c = clips[static_cast<size_t>(previous_.clip)];
    p.previous = c.name;
    p.previous_time = local_time(previous_);
    p.previous_normalized_time = std::clamp(p.previous_time / c.length, 0.0f, 1.0f);
    p.weight = fade_seconds_ > 0.0f ? std::clamp(fade_elapsed_ / fade_seconds_, 0.0f, 1.0f) : 1.0f;
  }
  return p;
}

void ClipAnimation::advance(Track& track, float dt, bool fire) {
  if (!track.playing || !valid(track, clips.size())) return;
  const AnimClip& c = clips[static_cast<size_t>(track.clip)];
  const double from = track.time;
  track.time += static_cast<double>(dt) * std::max(speed, 0.0f) * std::max(c.speed, 0.0f);
  const AnimWrap wrap = c.effective_wrap();
  if (fire) {
    const uint32_t generation = generation_;
    const Ref<Component> self(this);
    const bool same = anim_detail::fire_events(object(), c.name, c.events, c.length, wrap, from, track.time, [&] {
      return self.alive() && !self->destroyed() && generation_ == generation;
    });
    if (!same) return;  // an event changed what plays; `track` may be something else now
  }
  if (wrap == AnimWrap::kOnce && track.time >= c.length) {
    track.playing = false;
    track.time = 0.0;
  }
}

void ClipAnimation::on_late_frame() {
  const Time& t = engine().time();
  const float dt = update_mode == AnimUpdateMode::kUnscaled ? t.unscaled_delta : t.delta;
  if (dt <= 0.0f) return;
  const uint32_t generation = generation_;
  advance(current_, dt, true);
  if (generation_ != generation || destroyed()) return;
  if (previous_.playing) {
    advance(previous_, dt, false);
    fade_elapsed_ += dt;
    if (fade_elapsed_ >= fade_seconds_) previous_ = {};
  }
}

void ClipAnimation::auto_play() {
  if (play_automatically && !default_clip.empty() && !is_playing() && index_of(default_clip) >= 0) play(default_clip);
}

void ClipAnimation::on_enabled() { auto_play(); }

void ClipAnimation::on_first_run() {
  // Checked here rather than at load so that clips set up in code are checked too.
  for (size_t i = 0; i < clips.size(); ++i)
    for (size_t k = i + 1; k < clips.size(); ++k)
      if (clips[i].name == clips[k].name)
        spdlog::warn("{}: ClipAnimation lists clip '{}' twice; the first one plays", object().path(), clips[i].name);
  if (!default_clip.empty() && index_of(default_clip) < 0)
    spdlog::warn("{}: ClipAnimation's default clip '{}' is not one of its clips ({})", object().path(), default_clip,
                 clip_names(clips));
  auto_play();
}

void ClipAnimation::reflect(Reflect<ClipAnimation>& r) {
  r.field("clips", &ClipAnimation::clips)
      .field("default_clip", &ClipAnimation::default_clip)
      .field("play_automatically", &ClipAnimation::play_automatically)
      .field("speed", &ClipAnimation::speed)
      .field("update_mode", &ClipAnimation::update_mode)
      .method("Play", &ClipAnimation::play_method)
      .method("CrossFade", &ClipAnimation::cross_fade_method)
      .method("Stop", &ClipAnimation::stop_method);
}

}  // namespace hf
