/*
 * Keeps a chosen index and a single shared reference to the drop-down whose list is open. Opening
 * just sets that reference; drawing and tap handling both take their rows from row_rect, so what
 * is seen is what is hit. Index changes at run time go through apply, which clamps, updates the
 * caption and then notifies.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/ui/canvas.h"

namespace hf::ui {

namespace {
// Room between a row's left edge and its text, in canvas units, so text does not touch the edge.
constexpr float kRowTextInset = 10.0f;

// Only one list can be open: opening another closes the first, as a modal list would.
Ref<Dropdown> g_open;
}  // namespace

Dropdown* Dropdown::current_open() {
  Dropdown* d = g_open.get();
  return d != nullptr && d->active_and_enabled() ? d : nullptr;
}

bool Dropdown::is_open() const { return current_open() == this; }

void Dropdown::open_list() {
  if (!active_and_enabled() || options.empty()) return;
  g_open = Ref<Dropdown>(this);
}

void Dropdown::close_list() {
  // The check keeps a drop-down that is being disabled from closing a list that belongs to
  // another.
  if (g_open.get() == this) g_open.reset();
}

void Dropdown::set_value(int32_t index) { apply(index, true); }
void Dropdown::set_value_without_notify(int32_t index) { apply(index, false); }

void Dropdown::apply(int32_t index, bool notify) {
  const int32_t last = std::max(static_cast<int32_t>(options.size()) - 1, 0);
  const int32_t c = std::clamp(index, 0, last);
  // An index that clamps to the current one does nothing: with 3 options and value 2, asking for 9
  // neither fires the event nor rewrites the caption.
  if (c == value_) return;
  value_ = c;
  refresh_caption();
  // Listeners run last, so they read the new value and caption.
  if (notify) fire_all(on_value_changed, Value(value_), *this, "on_value_changed");
}

void Dropdown::refresh_caption() {
  Text* text = caption.get();
  if (text == nullptr) return;
  text->text = value_ < static_cast<int32_t>(options.size()) ? options[static_cast<size_t>(value_)] : std::string();
}

ScreenRect Dropdown::row_rect(size_t i) const {
  const ScreenRect r = rect_of(object());
  const float rows = static_cast<float>(options.size());
  const float row = static_cast<float>(i);
  const bool fits_below = r.y + r.height * (rows + 1.0f) <= screen_size().y;
  // Above the widget the rows still read downwards: at y 600, 40 high, 4 rows would end at 800 on
  // a 720 screen, so row 0 starts at 440 and row 3 ends at 600.
  const float y = fits_below ? r.y + r.height * (row + 1.0f) : r.y - r.height * (rows - row);
  return {r.x, y, r.width, r.height};
}

void Dropdown::append_list_draw(DrawList& out) const {
  const float scale = canvas_scale_of(object());
  for (size_t i = 0; i < options.size(); ++i) {
    const ScreenRect row = row_rect(i);
    DrawCommand bg;
    bg.kind = DrawKind::kRect;
    bg.rect = row;
    bg.color = static_cast<int32_t>(i) == value_ ? selected_color : list_color;
    bg.source = &object();
    out.push_back(bg);
    if (options[i].empty()) continue;
    DrawCommand t;
    t.kind = DrawKind::kText;
    const float inset = kRowTextInset * scale;
    t.rect = {row.x + inset, row.y, std::max(row.width - 2.0f * inset, 0.0f), row.height};
    t.color = text_color;
    t.text = options[i];
    t.font_size = font_size * scale;
    t.vertical_align = VerticalAlign::kMiddle;
    t.source = &object();
    out.push_back(t);
  }
}

void Dropdown::list_tap(glm::vec2 position) {
  for (size_t i = 0; i < options.size(); ++i) {
    if (row_rect(i).contains(position)) {
      // Closing comes first, so a listener that opens a list does not have it closed again here.
      close_list();
      set_value(static_cast<int32_t>(i));
      return;
    }
  }
  close_list();
}

void Dropdown::pointer_up(const PointerEvent& e, bool inside) {
  // Taken before the base call, so that whether this widget survived it can be tested before its
  // members are read.
  const Ref<Component> self(this);
  Selectable::pointer_up(e, inside);
  if (!inside || !self.alive() || destroyed() || !interactable) return;
  if (is_open()) close_list();
  else open_list();
}

void Dropdown::on_created() {
  const int32_t last = std::max(static_cast<int32_t>(options.size()) - 1, 0);
  // Reflection binds value_ directly, past the clamp in apply, so a loaded index is brought into
  // range here, without an event.
  value_ = std::clamp(value_, 0, last);
  refresh_caption();
}

void Dropdown::on_disabled() {
  Selectable::on_disabled();
  // Without this the reference would remain and the list would show again on re-enabling.
  close_list();
}

void Dropdown::reflect(Reflect<Dropdown>& r) {
  r.inherit<Selectable>()
      .field("options", &Dropdown::options)
      .field("value", &Dropdown::value_)
      .field("caption", &Dropdown::caption)
      .field("list_color", &Dropdown::list_color)
      .field("selected_color", &Dropdown::selected_color)
      .field("text_color", &Dropdown::text_color)
      .field("font_size", &Dropdown::font_size)
      .field("on_value_changed", &Dropdown::on_value_changed)
      .method("SetValue", &Dropdown::set_value);
}

}  // namespace hf::ui
