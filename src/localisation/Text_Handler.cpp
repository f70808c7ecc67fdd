/*
 * Turns enumeration values into text keys and writes the matching text into widgets. Labels and
 * buttons subscribe to the UI_Theme broadcast while enabled, and each refresh ends in
 * show_localised_text, which takes the language from the stored preference. show_text_name is the
 * entry for code that knows a text only by its name; it hands the name to the label's Text_Handler
 * when there is one, so later broadcasts keep it current.
 */
#include "localisation/Text_Handler.h"

#include <vector>

#include <spdlog/spdlog.h>

#include "localisation/language_table.h"
#include "platform/kits/localisation/localisation.h"
#include "platform/locale/arabic.h"

namespace {

// Where a text takes the number or name its label fills in.
constexpr std::string_view kArgumentMark = "{0}";

// Keys are built once per value: a language change refreshes every label on screen, and
// making 500 strings for it would be waste.
template <class E, int32_t kCount>
const std::string& key_for(E value) {
  // Each enumeration gets its own table, filled on the first call. The write is unchecked, so
  // kCount must be greater than the largest listed number: 97 for Text_Name, whose last value is
  // 96. Keys use the listed name, which is how auto_ becomes "key_auto".
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out(static_cast<size_t>(kCount));
    for (const auto& [name, number] : hf::EnumNames<E>::names()) out[static_cast<size_t>(number)] = "key_" + name;
    return out;
  }();
  const auto index = static_cast<int32_t>(value);
  if (index >= 0 && index < kCount) return keys[static_cast<size_t>(index)];
  // Scene data can only name listed values, so this is a programming error; show it plainly.
  static thread_local std::string unknown;
  // The returned reference is to a shared buffer, so the next unlisted value of the same
  // enumeration on this thread overwrites it. Value 120 gives "key_120".
  unknown = "key_" + std::to_string(index);
  return unknown;
}

}  // namespace

void show_localised_text(hf::ui::Text& widget, std::string_view key, std::string_view argument) {
  hf::Localisation& kit = hf::Localisation::instance();
  const int32_t row = LanguageTable::language_in_use();
  // A row of -1 means the stored name is unknown; the kit then keeps its language and the text is
  // treated as left to right.
  if (row >= 0) kit.change_language(LanguageTable::kLanguages[static_cast<size_t>(row)].code);
  const bool arabic = row >= 0 && LanguageTable::kLanguages[static_cast<size_t>(row)].name == LanguageTable::kArabic;
  std::string text(kit.text(key));
  // Filled in before the Arabic conversion, so the argument is converted with the rest of the
  // text. Only the first mark is replaced: "+{0} coins" with "50" gives "+50 coins", and an empty
  // argument just removes the mark.
  if (const size_t at = text.find(kArgumentMark); at != std::string::npos) text.replace(at, kArgumentMark.size(), argument);
  if (arabic) widget.text = hf::arabic_display_form(text);
  else widget.text = std::move(text);
  widget.right_to_left = arabic;
}

void show_text_name(hf::ui::Text* label, std::string_view text_name, std::string_view argument) {
  if (label == nullptr) return;
  for (const auto& [name, value] : hf::EnumNames<Text_Handler::Text_Name>::names()) {
    if (name != text_name) continue;
    const auto text = static_cast<Text_Handler::Text_Name>(value);
    if (auto* localised = label->object().get_component<Text_Handler>()) {
      // Both fields are set before the refresh because it reads them; they stay on the component,
      // so later broadcasts repeat the same text and argument.
      localised->txt_Name = text;
      localised->argument = std::string(argument);
      localised->Update_language_Theme_Meta();
    } else {
      show_localised_text(*label, Text_Handler::key_of(text), argument);
    }
    return;
  }
  // Reached only when no listed name matched; the argument is not used here.
  label->set_text(std::string(text_name));
}

// ---------------------------------------------------------------------------------------------

void Text_Handler::reflect(hf::Reflect<Text_Handler>& r) {
  r.field("txt_Name", &Text_Handler::txt_Name)
      .field("ref_font_ID", &Text_Handler::ref_font_ID)
      .field("argument", &Text_Handler::argument)
      .method("Update_language_Theme_Meta", &Text_Handler::Update_language_Theme_Meta);
}

const std::string& Text_Handler::key_of(Text_Name name) { return key_for<Text_Name, kTextNameCount>(name); }

void Text_Handler::on_enabled() {
  if (subscription_ == 0) {
    hf::Ref<Text_Handler> self(this);
    // The callback holds a Ref instead of this, so a call after the component is gone finds null
    // and does nothing. The zero test keeps a label from subscribing twice.
    subscription_ = UI_Theme::subscribe([self] {
      if (Text_Handler* label = self.get()) label->Update_language_Theme_Meta();
    });
  }
  // Refreshes every subscribed label, not just this one, so it has to follow the subscription for
  // this label to be included.
  UI_Theme::ref_updateAllText();
}

void Text_Handler::on_first_run() { Update_language_Theme_Meta(); }

void Text_Handler::on_disabled() {
  UI_Theme::unsubscribe(subscription_);
  // Zero marks the label as unsubscribed, which lets the next on_enabled subscribe again.
  subscription_ = 0;
}

void Text_Handler::Update_language_Theme_Meta() {
  // Without a theme there are no fonts to index: every index falls back to the first font.
  const UI_Theme* theme = UI_Theme::instance.get();
  const auto font_count = static_cast<int32_t>(theme != nullptr ? theme->ref_Text_Font.size() : 0);
  // The reset is written back to the field. With 3 fonts, 0 to 2 are kept and 3 becomes 0; with
  // none, the upper limit is -1, so any index becomes 0.
  if (ref_font_ID < 0 || ref_font_ID > font_count - 1) ref_font_ID = 0;

  hf::ui::Text* widget = object().get_component<hf::ui::Text>();
  if (widget == nullptr) {
    if (!warned_no_widget_)
      spdlog::warn("{}: Text_Handler ({}) has no Text on its object; nothing to show", object().path(), key_of(txt_Name));
    // Limits the warning to one per component, as each broadcast comes through here again.
    warned_no_widget_ = true;
    return;
  }
  show_localised_text(*widget, key_of(txt_Name), argument);
}

// ---------------------------------------------------------------------------------------------

void Buttons_Handler::reflect(hf::Reflect<Buttons_Handler>& r) {
  r.field("btn_Name", &Buttons_Handler::btn_Name)
      .field("ref_font_ID", &Buttons_Handler::ref_font_ID)
      .field("ref_bg_ID", &Buttons_Handler::ref_bg_ID)
      .method("Update_language_Theme_Meta", &Buttons_Handler::Update_language_Theme_Meta);
}

const std::string& Buttons_Handler::key_of(Buttons_Name name) {
  return key_for<Buttons_Name, kButtonsNameCount>(name);
}

void Buttons_Handler::on_enabled() {
  if (subscription_ == 0) {
    hf::Ref<Buttons_Handler> self(this);
    subscription_ = UI_Theme::subscribe([self] {
      if (Buttons_Handler* button = self.get()) button->Update_language_Theme_Meta();
    });
  }
  // Unlike a label, a button refreshes only itself when enabled.
  Update_language_Theme_Meta();
}

void Buttons_Handler::on_disabled() {
  UI_Theme::unsubscribe(subscription_);
  subscription_ = 0;
}

void Buttons_Handler::Update_language_Theme_Meta() {
  const auto& children = object().transform().children();
  // Only the first child is looked at, so the caption must stay first in the child order.
  hf::ui::Text* widget = children.empty() ? nullptr : children.front()->object().get_component<hf::ui::Text>();
  if (widget == nullptr) {
    if (!warned_no_widget_)
      spdlog::warn("{}: Buttons_Handler ({}) has no Text on its first child; nothing to show", object().path(),
                   key_of(btn_Name));
    warned_no_widget_ = true;
    return;
  }
  show_localised_text(*widget, key_of(btn_Name));
}
