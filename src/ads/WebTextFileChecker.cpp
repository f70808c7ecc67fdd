/*
 * Fetches a picture and a store link for one randomly chosen game through a chain of HTTP requests
 * whose answers may come in any order. The picture waits on two answers, the probe and the game
 * count; the link waits on the count and a delay. Whoever needs the count before it has come sets
 * a waiting flag, and the count's answer then starts the fetch. Both fetches read the same
 * selected_game, so picture and link belong together.
 */
#include "ads/WebTextFileChecker.h"

#include <charconv>

#include <spdlog/spdlog.h>

#include "platform/core/services.h"
#include "platform/net/http.h"
#include "platform/net/open_url.h"
#include "platform/scene_render/ui_draw.h"

namespace {

// The whole sequence: the count and the probe go out at once, the link a second later.
constexpr float kLinkDelaySeconds = 1.0f;
constexpr float kTailSeconds = 1.0f;

// The result is a view into the argument, so the argument's text must outlive it. For " 12\r\n"
// first is 1 and the last non-blank is 2, giving a length of 2 and "12".
std::string_view trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

// These strings are a contract: call_method looks up "checkInternetConnection" and "CallFinal" by
// name, so renaming a method means changing both places.
void WebTextFileChecker::reflect(hf::Reflect<WebTextFileChecker>& r) {
  r.field("img", &WebTextFileChecker::img)
      .field("target", &WebTextFileChecker::target)
      .method("GoToLink", &WebTextFileChecker::GoToLink)
      .method("OpenRealLink", &WebTextFileChecker::OpenRealLink)
      .method("checkInternetConnection", &WebTextFileChecker::checkInternetConnection)
      .method("CallFinal", &WebTextFileChecker::CallFinal)
      .method("Check_GameCount", &WebTextFileChecker::Check_GameCount)
      .method("Check", &WebTextFileChecker::Check);
}

void WebTextFileChecker::on_created() { settings = hf::crosspromo_settings(); }

void WebTextFileChecker::on_first_run() {
  if (!settings.enabled()) {
    spdlog::info("cross-promotion is off: no server set (assets/settings/crosspromo.json or {} and {})",
                 hf::kCrossPromoBaseEnv, hf::kCrossPromoProbeEnv);
    return;
  }
  start_routine(run());
}

// The delay before Check gives the count time to arrive, but nothing depends on it: a Check that
// comes too early parks itself in link_waiting_.
hf::Routine WebTextFileChecker::run() {
  call_method("checkInternetConnection");
  Check_GameCount();
  co_await hf::wait_seconds(kLinkDelaySeconds);
  Check();
  co_await hf::wait_seconds(kTailSeconds);
}

// Callers use services().http unchecked right after this returns true. Disabled settings give a
// silent false, as on_first_run has already logged that case.
bool WebTextFileChecker::ready(const char* what) const {
  if (!settings.enabled()) return false;
  if (hf::services().http == nullptr) {
    spdlog::warn("{}: cross-promotion {} skipped: no HTTP service", object().path(), what);
    return false;
  }
  return true;
}

std::string WebTextFileChecker::get_gameImage_Url(int32_t lucky_game) const {
  return settings.base_url + "//gamelinks/game" + std::to_string(lucky_game) + "/gameimage.jpg";
}

std::string WebTextFileChecker::get_gameLink_Url(int32_t lucky_game) const {
  return settings.base_url + "//gamelinks/game" + std::to_string(lucky_game) + "/gameurl.txt";
}

std::string WebTextFileChecker::picture_sprite_name(int32_t game) { return "crosspromo/game" + std::to_string(game); }

std::optional<int32_t> WebTextFileChecker::parse_game_count(std::string_view answer) {
  const std::string_view body = trim(answer);
  int32_t count = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), count);
  // from_chars stops at the first non-digit, so "12 games" leaves end short of the body's end and
  // is refused. "-3" parses and fails the sign test; a number too large for int32_t comes back as
  // an error.
  if (body.empty() || error != std::errc() || end != body.data() + body.size() || count < 0 ||
      count > kMaxPromotedGames)
    return std::nullopt;
  return count;
}

void WebTextFileChecker::GoToLink(std::string str) { callLink = std::move(str); }

void WebTextFileChecker::OpenRealLink() {
  // Servers often end the link file with a newline; the link itself is what lies between.
  const std::string link(trim(callLink));
  if (link.empty()) {
    spdlog::info("{}: no promoted link yet; nothing opened", object().path());
    return;
  }
  if (!hf::is_openable_store_link(link)) {
    spdlog::warn("{}: promoted link \"{}\" is not an http, https or market link; not opened", object().path(), link);
    return;
  }
  hf::open_url(link);
}

void WebTextFileChecker::checkInternetConnection() {
  if (!ready("probe")) return;
  // The answer may arrive after this component is gone, so the lambda holds a Ref and checks it
  // instead of capturing this.
  hf::Ref<WebTextFileChecker> self(this);
  hf::services().http->get_text(settings.probe_url, [self](hf::HttpText answer) {
    WebTextFileChecker* checker = self.get();
    if (checker == nullptr) return;
    if (!answer.ok()) {
      spdlog::info("cross-promotion: offline ({}); no picture requested", answer.error);
      return;
    }
    checker->call_method("CallFinal");
  });
}

void WebTextFileChecker::Check_GameCount() {
  if (!ready("count")) return;
  hf::Ref<WebTextFileChecker> self(this);
  const std::string url = settings.base_url + kCountPath;
  hf::services().http->get_text(url, [self, url](hf::HttpText answer) {
    WebTextFileChecker* checker = self.get();
    if (checker == nullptr) return;
    if (!answer.ok()) {
      spdlog::info("cross-promotion: no game count ({})", answer.error);
      // selected_game stays 0 here, so a later Check or CallFinal passes the waiting test but
      // stops in its fetch.
      checker->count_state_ = CountState::kFailed;
      return;
    }
    const std::optional<int32_t> parsed = parse_game_count(answer.body);
    if (!parsed) {
      spdlog::warn("cross-promotion: {} answered \"{}\", not a game count 0..{}", url,
                   trim(answer.body).substr(0, 40), kMaxPromotedGames);
      checker->count_state_ = CountState::kFailed;
      return;
    }
    const int32_t count = *parsed;
    checker->total_games_Links = count;
    // The upper bound is exclusive: a count of 3 calls range(1, 4) and picks 1, 2 or 3. A count of
    // 0 leaves selected_game at 0, which both fetches take as nothing to load.
    if (count > 0) checker->selected_game = checker->engine().random().range(1, count + 1);
    checker->count_state_ = CountState::kKnown;
    // The fetches read selected_game, so they must come after the pick.
    if (checker->link_waiting_) checker->fetch_link();
    if (checker->picture_waiting_) checker->fetch_picture();
  });
}

void WebTextFileChecker::Check() {
  if (!ready("link")) return;
  if (count_state_ == CountState::kWaiting) {
    link_waiting_ = true;
    return;
  }
  fetch_link();
}

void WebTextFileChecker::CallFinal() {
  if (!ready("picture")) return;
  if (count_state_ == CountState::kWaiting) {
    picture_waiting_ = true;
    return;
  }
  fetch_picture();
}

void WebTextFileChecker::fetch_link() {
  link_waiting_ = false;
  if (selected_game < 1) return;  // No count, or a server that promotes nothing.
  hf::Ref<WebTextFileChecker> self(this);
  hf::services().http->get_text(get_gameLink_Url(selected_game), [self](hf::HttpText answer) {
    WebTextFileChecker* checker = self.get();
    if (checker == nullptr) return;
    if (!answer.ok()) {
      spdlog::info("cross-promotion: no link ({})", answer.error);
      return;
    }
    checker->GoToLink(std::move(answer.body));
  });
}

void WebTextFileChecker::fetch_picture() {
  picture_waiting_ = false;
  if (selected_game < 1) return;
  hf::Ref<WebTextFileChecker> self(this);
  // Copied so that the address requested and the sprite name published later refer to the same
  // game, even if selected_game changes meanwhile.
  const int32_t game = selected_game;
  hf::services().http->get_picture(get_gameImage_Url(game), [self, game](hf::HttpPicture answer) {
    WebTextFileChecker* checker = self.get();
    if (checker == nullptr) return;
    if (!answer.ok()) {
      spdlog::warn(kMissingPictureLog);
      spdlog::info("cross-promotion: {}", answer.error);
      return;
    }
    checker->gameImage = std::move(answer.picture);
    const std::string sprite = picture_sprite_name(game);
    // The whole picture becomes a sprite of its own size, drawn from the next frame on.
    hf::scene::publish_sprite(sprite, checker->gameImage);
    if (hf::ui::Image* image = checker->img.get()) image->set_sprite(sprite);
    // Told last, so the panel opens with its sprite already set; a failed download returns earlier
    // and sends no message.
    if (hf::SceneObject* popup = checker->target.get()) popup->send_message(kPopupMessage);
  });
}
