/*
 * Turns images and labels into draw commands and keeps a shared table of native sprite sizes. A
 * fade is stored as two end values, a start time and a duration, and is worked out whenever the
 * colour is read, so it needs no update per frame. Each append_draw multiplies that shown colour
 * by the caller's tint and adds no command when the result is fully transparent.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <map>

#include <spdlog/spdlog.h>

#include "platform/ui/canvas.h"

namespace hf::ui {

namespace {
// The std::less<> comparator lets sprite_size search with a string_view without building a string.
std::map<std::string, glm::vec2, std::less<>>& sprite_table() {
  static std::map<std::string, glm::vec2, std::less<>> sizes;
  return sizes;
}
}  // namespace

void set_sprite_size(std::string_view sprite, glm::vec2 size) {
  sprite_table().insert_or_assign(std::string(sprite), glm::max(size, glm::vec2(0.0f)));
}

std::optional<glm::vec2> sprite_size(std::string_view sprite) {
  const auto& table = sprite_table();
  auto it = table.find(sprite);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

void clear_sprite_sizes() { sprite_table().clear(); }

// ---- Graphic

double Graphic::now(bool unscaled) const {
  const Time& t = engine().time();
  return unscaled ? t.unscaled_time : t.time;
}

void Graphic::cross_fade_alpha(float target, float duration, bool ignore_time_scale) {
  // This must come before the other fields change, since fade_alpha reads them. A new fade thus
  // starts from the alpha on show: a fade from 1 to 0 over 2 seconds, interrupted after 1,
  // continues from 0.5.
  fade_from_ = fade_alpha();
  fade_to_ = std::clamp(target, 0.0f, 1.0f);
  fade_unscaled_ = ignore_time_scale;
  fade_start_ = now(ignore_time_scale);
  fade_duration_ = std::max(duration, 0.0f);
}

float Graphic::fade_alpha() const {
  // A zero duration jumps to the target and keeps the division below from dividing by zero.
  if (fade_duration_ <= 0.0f) return fade_to_;
  const double progress = (now(fade_unscaled_) - fade_start_) / fade_duration_;
  return glm::mix(fade_from_, fade_to_, static_cast<float>(std::clamp(progress, 0.0, 1.0)));
}

void Graphic::set_fade_alpha(float alpha) {
  fade_from_ = fade_to_ = std::clamp(alpha, 0.0f, 1.0f);
  fade_duration_ = 0.0f;
}

glm::vec4 Graphic::shown_color() const {
  // The look replaces the whole colour, alpha included, but the fade still applies on top of it.
  glm::vec4 c = has_look_ ? look_color_ : color;
  c.a *= fade_alpha();
  return c;
}

void Graphic::set_look_color(const glm::vec4* look) {
  has_look_ = look != nullptr;
  // The colour is copied, so the caller's pointer need not outlive the call.
  if (look != nullptr) look_color_ = *look;
}

void Graphic::reflect(Reflect<Graphic>& r) {
  r.field("color", &Graphic::color).field("raycast_target", &Graphic::raycast_target);
}

// ---- Image

float Image::fill_amount() const { return std::clamp(fill_amount_, 0.0f, 1.0f); }

// Clamped here and again in fill_amount(), because reflection binds the raw field and can store a
// value outside 0..1.
void Image::set_fill_amount(float amount) { fill_amount_ = std::clamp(amount, 0.0f, 1.0f); }

bool Image::set_native_size() {
  auto* rect = object().get_component<UIRect>();
  if (rect == nullptr) {
    spdlog::warn("{}: set_native_size needs a UIRect on the object", object().path());
    return false;
  }
  const auto size = sprite_size(sprite);
  if (!size) {
    spdlog::warn("{}: no native size known for sprite '{}'", object().path(), sprite);
    return false;
  }
  // Native size means the rect is its own size, whatever its anchors span.
  rect->anchor_max = rect->anchor_min;
  // With the anchors together the span is zero, so size_delta alone gives the size in canvas
  // units. A rect that was stretched also moves, as its pivot is now placed from anchor_min.
  rect->size_delta = *size;
  return true;
}

void Image::append_draw(DrawList& out, const ScreenRect& rect, glm::vec4 tint, float scale) const {
  const glm::vec4 c = shown_color() * tint;
  if (c.a <= 0.0f) return;
  DrawCommand& d = out.emplace_back();
  d.color = c;
  d.rect = rect;
  d.scale = scale;
  d.source = &object();
  const float fill = fill_amount();
  // A partial radial fill cannot be cut as a rectangle, so it goes out as an image even without a
  // sprite; a full one without a sprite is a plain rectangle.
  if (!sprite.empty() || (fill_method == FillMethod::kRadial && fill < 1.0f)) {
    d.kind = DrawKind::kImage;
    d.sprite = sprite;
    d.fill = fill;
    d.fill_method = fill_method;
  } else {
    // A flat bar needs no picture: cut the rectangle itself.
    d.kind = DrawKind::kRect;
    if (fill_method == FillMethod::kHorizontal) {
      d.rect.width *= fill;
    } else if (fill_method == FillMethod::kVertical) {
      // With y down, the top edge must drop for the bar to fill from the bottom: 100 high at 0.25
      // starts 75 lower and is 25 high.
      d.rect.y += d.rect.height * (1.0f - fill);
      d.rect.height *= fill;
    }
  }
}

void Image::reflect(Reflect<Image>& r) {
  r.inherit<Graphic>()
      .field("sprite", &Image::sprite)
      .field("fill_amount", &Image::fill_amount_)
      .field("fill_method", &Image::fill_method)
      .field("mirror_with_layout", &Image::mirror_with_layout)
      .method("SetNativeSize", &Image::set_native_size_method)
      .method("SetFillAmount", &Image::set_fill_amount)
      .method("SetSprite", &Image::set_sprite);
}

// ---- Text

void Text::append_draw(DrawList& out, const ScreenRect& rect, glm::vec4 tint, float scale) const {
  if (text.empty()) return;
  const glm::vec4 c = shown_color() * tint;
  if (c.a <= 0.0f) return;
  DrawCommand& d = out.emplace_back();  // built in place: this runs for every label every frame
  d.kind = DrawKind::kText;
  d.rect = rect;
  d.color = c;
  d.text = text;
  // Font size becomes screen pixels here, with the canvas scale already applied; the scale is also
  // passed on separately below.
  d.font_size = font_size * scale;
  d.align = alignment;
  d.vertical_align = vertical_alignment;
  d.font_family = font_family;
  d.right_to_left = right_to_left;
  d.overflow = overflow;
  d.scale = scale;
  d.source = &object();
}

// The inherit call brings in Graphic's color and raycast_target, so they are not listed again.
void Text::reflect(Reflect<Text>& r) {
  r.inherit<Graphic>()
      .field("text", &Text::text)
      .field("font_size", &Text::font_size)
      .field("alignment", &Text::alignment)
      .field("vertical_alignment", &Text::vertical_alignment)
      .field("font_family", &Text::font_family)
      .field("right_to_left", &Text::right_to_left)
      .field("overflow", &Text::overflow)
      .method("SetText", &Text::set_text);
}

}  // namespace hf::ui
