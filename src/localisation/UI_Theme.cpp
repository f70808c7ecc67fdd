#include "localisation/UI_Theme.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"

namespace {

struct Subscriber {
  UI_Theme::SubscriptionId id = 0;  ///< 0 once unsubscribed: the slot is compacted later.
  UI_Theme::Refresh refresh;
};

// The broadcast outlives scenes, like the theme object that owns it.
struct Broadcast {
  std::vector<Subscriber> subscribers;
  UI_Theme::SubscriptionId next_id = 1;
  int running = 0;     ///< Nesting depth of ref_updateAllText.
  bool holes = false;  ///< Some slot was unsubscribed while a broadcast ran.
};

Broadcast& broadcast() {
  static Broadcast b;
  return b;
}

void compact(Broadcast& b) {
  std::erase_if(b.subscribers, [](const Subscriber& s) { return s.id == 0; });
  b.holes = false;
}

template <class List>
std::string lookup(const List& list, int32_t index, const char* what, const hf::SceneObject& owner) {
  if (index >= 0 && static_cast<size_t>(index) < list.size()) return list[static_cast<size_t>(index)];
  spdlog::warn("{}: {} index {} is outside 0..{}", owner.path(), what, index,
               static_cast<int64_t>(list.size()) - 1);
  return {};
}

}  // namespace

void UI_Theme::reflect(hf::Reflect<UI_Theme>& r) {
  r.field("ref_Text_Font", &UI_Theme::ref_Text_Font).field("ref_bg_Sprite", &UI_Theme::ref_bg_Sprite);
}

void UI_Theme::on_created() {
  if (instance.alive() && instance.get() != this) {
    engine().destroy(&object());
    return;
  }
  instance = hf::Ref<UI_Theme>(this);
  Game_Controller::Instance().ref_UI_Theme_Meta = instance;
  engine().keep_across_loads(&object().root());
}

UI_Theme::SubscriptionId UI_Theme::subscribe(Refresh refresh) {
  Broadcast& b = broadcast();
  const SubscriptionId id = b.next_id++;
  b.subscribers.push_back({id, std::move(refresh)});
  return id;
}

void UI_Theme::unsubscribe(SubscriptionId id) {
  if (id == 0) return;
  Broadcast& b = broadcast();
  for (size_t i = 0; i < b.subscribers.size(); ++i) {
    if (b.subscribers[i].id != id) continue;
    if (b.running > 0) {
      // The running broadcast walks the list by index: leave a hole, compact afterwards.
      b.subscribers[i].id = 0;
      b.subscribers[i].refresh = nullptr;
      b.holes = true;
    } else {
      b.subscribers.erase(b.subscribers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

void UI_Theme::ref_updateAllText() {
  Broadcast& b = broadcast();
  if (b.subscribers.empty()) return;
  ++b.running;
  // Refreshes that subscribe during the broadcast land past `count` and wait for the next one.
  const size_t count = b.subscribers.size();
  for (size_t i = 0; i < count; ++i) {
    if (b.subscribers[i].id == 0) continue;
    // A copy: the refresh may subscribe, which can move the list's storage under the call.
    Refresh refresh = b.subscribers[i].refresh;
    refresh();
  }
  if (--b.running == 0 && b.holes) compact(b);
}

size_t UI_Theme::subscriber_count() {
  size_t n = 0;
  for (const Subscriber& s : broadcast().subscribers) n += s.id != 0 ? 1 : 0;
  return n;
}

std::string UI_Theme::get_Font(int32_t font_ID) const { return lookup(ref_Text_Font, font_ID, "font", object()); }

std::string UI_Theme::get_BG(int32_t BG_ID) const { return lookup(ref_bg_Sprite, BG_ID, "background", object()); }

void Template_Settings::reflect(hf::Reflect<Template_Settings>& r) {
  r.field("ref_Text_Font", &Template_Settings::ref_Text_Font)
      .field("ref_bg_Sprite", &Template_Settings::ref_bg_Sprite);
}

std::string Template_Settings::get_Font(int32_t font_ID) const {
  return lookup(ref_Text_Font, font_ID, "font", object());
}

std::string Template_Settings::get_BG(int32_t BG_ID) const { return lookup(ref_bg_Sprite, BG_ID, "background", object()); }
