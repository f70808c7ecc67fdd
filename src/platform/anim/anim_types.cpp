/*
 * Reads animation events from JSON, maps a running play time to a time inside the clip, and sends
 * events to the animated object. fire_events in the header picks the events a step has passed and
 * hands them to send_event one by one.
 */
#include "platform/anim/anim_types.h"

#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

namespace hf::anim_detail {

bool read_event(const Json& j, AnimEvent& out, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.error("expected an event {\"time\", \"method\", \"arg\"}");
    return false;
  }
  bool ok = true;
  AnimEvent e;
  for (auto it = j.begin(); it != j.end(); ++it) {
    LoadContext::Scope s(ctx, it.key());
    const Json& v = it.value();
    if (it.key() == "time") {
      // The read stands before && ok so that it still runs, and reports its own errors, after an
      // earlier key has failed.
      ok = hf::detail::read_float(v, e.time, ctx) && ok;
      if (e.time < 0.0f) {
        ctx.error("an event time is 0 or more seconds");
        ok = false;
      }
    } else if (it.key() == "method") {
      ok = hf::detail::read_string(v, e.method, ctx) && ok;
    } else if (it.key() == "arg") {
      // An integer outside 32 bits does not fall back to float: 5000000000 ends in the error
      // branch.
      if (v.is_boolean()) e.arg = v.get<bool>();
      else if (v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
               v.get<int64_t>() <= std::numeric_limits<int32_t>::max())
        e.arg = static_cast<int32_t>(v.get<int64_t>());
      else if (v.is_number_float()) e.arg = v.get<float>();
      else if (v.is_string()) e.arg = v.get<std::string>();
      else {
        ctx.error("an event argument is a bool, a 32-bit integer, a number or a string");
        ok = false;
      }
    } else {
      ctx.error("unknown key (an event has time, method and arg)");
      ok = false;
    }
  }
  if (e.method.empty() && ok) {
    ctx.error("the event names no method");
    ok = false;
  }
  // out is left untouched on failure.
  if (ok) out = std::move(e);
  return ok;
}

float wrap_time(double t, float length, AnimWrap wrap) {
  if (length <= 0.0f) return 0.0f;
  const double len = length;
  switch (wrap) {
    case AnimWrap::kLoop: return static_cast<float>(std::fmod(t, len));
    case AnimWrap::kPingPong: {
      // With a length of 2, t = 2.5 is lap 1 and 0.5 into it; odd laps run backwards, so the
      // result is 2 - 0.5 = 1.5.
      const double lap = std::floor(t / len);
      const double in_lap = t - lap * len;
      return static_cast<float>(static_cast<long>(lap) % 2 == 0 ? in_lap : len - in_lap);
    }
    case AnimWrap::kOnce:
    case AnimWrap::kClamp:
    default: return static_cast<float>(std::min(t, len));
  }
}

void send_event(SceneObject& object, std::string_view clip, const AnimEvent& e) {
  if (object.send_message(e.method, e.arg) == 0)
    spdlog::warn("{}: animation event '{}' of '{}' has no receiver on the object", object.path(), e.method, clip);
}

}  // namespace hf::anim_detail
