#include "player/Player_Handler.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"

namespace {
// The first flock leaves a few seconds into the level, when the player has taken it in.
constexpr float kFirstFlockSeconds = 5.0f;
constexpr float kFlockEverySeconds = 15.0f;
// Birds leave one after another rather than as a block.
constexpr float kSecondsBetweenBirds = 0.4f;
// They start above the vehicle so they cross the view rather than the bonnet.
constexpr float kHeightAboveVehicle = 8.0f;
// By then a bird has flown well out of sight.
constexpr float kBirdLifetimeSeconds = 25.0f;
constexpr int kMinSpeed = 3;
constexpr int kMaxSpeedExclusive = 7;
}  // namespace

void Player_Handler::reflect(hf::Reflect<Player_Handler>& r) {
  r.field("All_Birds", &Player_Handler::All_Birds)
      .field("Flying_Places_back", &Player_Handler::Flying_Places_back)
      .method("FlyBirdsback", &Player_Handler::FlyBirdsback);
}

void Flying_Handling::reflect(hf::Reflect<Flying_Handling>& r) { r.field("temp_fly", &Flying_Handling::temp_fly); }

void Player_Handler::on_created() {
  if (_instance.alive()) return;
  _instance = hf::Ref<Player_Handler>(this);
  Game_Controller::Instance().ref_Player = _instance;
}

void Player_Handler::on_first_run() { invoke_repeating("FlyBirdsback", kFirstFlockSeconds, kFlockEverySeconds); }

void Player_Handler::FlyBirdsback() { start_routine(do_fly_birds_from_back()); }

hf::Routine Player_Handler::do_fly_birds_from_back() {
  const hf::Ref<Player_Handler> self(this);
  for (size_t i = 0; i < Flying_Places_back.size(); ++i) {
    co_await hf::wait_seconds(kSecondsBetweenBirds);
    if (!self.alive()) co_return;
    if (All_Birds.empty()) {
      spdlog::warn("{}: no bird templates in All_Birds; no flock", object().path());
      co_return;
    }
    const hf::SceneObject* marker = Flying_Places_back[i].get();
    if (marker == nullptr) {
      spdlog::warn("{}: Flying_Places_back[{}] is not set; that bird is skipped", object().path(), i);
      continue;
    }
    const int pick = engine().random().range(0, static_cast<int>(All_Birds.size()));
    const hf::TemplateRef& bird = All_Birds[static_cast<size_t>(pick)];
    const glm::vec3 vehicle = transform().position();
    const glm::vec3 at{marker->transform().position().x, vehicle.y + kHeightAboveVehicle, vehicle.z};
    if (hf::SceneObject* copy = engine().spawn(bird, at)) {
      engine().destroy(copy, kBirdLifetimeSeconds);
      HF_TRACE("bird", {{"template", bird.name}, {"position", {at.x, at.y, at.z}}});
    }
  }
}

void Flying_Handling::on_first_run() { temp_fly = engine().random().range(kMinSpeed, kMaxSpeedExclusive); }

void Flying_Handling::on_frame() {
  transform().translate(transform().forward() * (static_cast<float>(temp_fly) * engine().time().delta));
}
