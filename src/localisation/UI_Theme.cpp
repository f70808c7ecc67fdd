/*
 * Holds one callback list for the whole program and keeps a single theme object alive across scene
 * loads. The subscription functions are static and work without a theme, so labels can subscribe
 * before one exists. Font and background lookups share one range-checked helper with
 * Template_Settings.
 */
#include "localisation/UI_Theme.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"

namespace {

// The broadcast outlives scenes, like the theme object that owns it.
hf::Signal<>& broadcast() {
  // Built on first use, so it is ready whichever component subscribes first.
  static hf::Signal<> b;
  return b;
}

template <class List>
std::string lookup(const List& list, int32_t index, const char* what, const hf::SceneObject& owner) {
  if (index >= 0 && static_cast<size_t>(index) < list.size()) return list[static_cast<size_t>(index)];
  // The signed cast makes an empty list print 0..-1; in size_t the subtraction would wrap to a
  // huge number.
  spdlog::warn("{}: {} index {} is outside 0..{}", owner.path(), what, index,
               static_cast<int64_t>(list.size()) - 1);
  return {};
}

}  // namespace

void UI_Theme::reflect(hf::Reflect<UI_Theme>& r) {
  r.field("ref_Text_Font", &UI_Theme::ref_Text_Font).field("ref_bg_Sprite", &UI_Theme::ref_bg_Sprite);
}

void UI_Theme::on_created() {
  // A dead reference does not count, so once the kept theme is gone the next one created takes its
  // place. The early return keeps a duplicate from replacing the registered theme.
  if (instance.alive() && instance.get() != this) {
    engine().destroy(&object());
    return;
  }
  instance = hf::Ref<UI_Theme>(this);
  Game_Controller::Instance().ref_UI_Theme_Meta = instance;
  // Passes the root of the hierarchy, not this object, which may be a child.
  engine().keep_across_loads(&object().root());
}

UI_Theme::SubscriptionId UI_Theme::subscribe(Refresh refresh) { return broadcast().connect(std::move(refresh)); }

void UI_Theme::unsubscribe(SubscriptionId id) { broadcast().disconnect(id); }

void UI_Theme::ref_updateAllText() { broadcast().emit(); }

size_t UI_Theme::subscriber_count() { return broadcast().size(); }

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
