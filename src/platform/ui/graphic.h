#pragma once
// What a widget tree shows: images and text. Both are Graphics, which carry a colour, an alpha
// fade that runs on scaled or unscaled time, and whether they catch touches.

#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/ui/ui_types.h"

namespace hf::ui {

/// Native sizes of sprites, in canvas units, for Image::set_native_size. The asset loader fills
/// it when it loads the pictures; tests fill it by hand.
void set_sprite_size(std::string_view sprite, glm::vec2 size);
std::optional<glm::vec2> sprite_size(std::string_view sprite);
void clear_sprite_sizes();

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};       ///< Straight-alpha RGBA. [Limit: 0..1 each]
  bool raycast_target = true;  ///< Catches touches, so a panel's background blocks what lies under it.

  /// Fades the extra alpha that multiplies `color` from its current value to `target` over
  /// `duration` seconds of scaled time, or of unscaled time when `ignore_time_scale` (a fade
  /// that must run behind a paused game). A duration of 0 or less jumps there.
  /// [Limit: target 0..1]
  void cross_fade_alpha(float target, float duration, bool ignore_time_scale);
  /// The fade alpha now. [Limit: 0..1]
  float fade_alpha() const;
  /// Sets the fade alpha at once and stops any running fade.
  void set_fade_alpha(float alpha);
  /// `color` with the fade applied: what the player sees before button tints. While a look
  /// is set (set_look_color), the look's colour stands in for `color`.
  glm::vec4 shown_color() const;
  /// Draws the graphic in `look` instead of `color` without touching `color`, which stays the
  /// state game code set and reads back (ColorStates turns a tile's "locked" black into a
  /// dimmed picture this way). Null returns to `color`.
  void set_look_color(const glm::vec4* look);

  /// Appends this graphic's draw commands for `rect` with `tint` multiplied in.
  virtual void append_draw(DrawList& out, const ScreenRect& rect, glm::vec4 tint, float scale) const = 0;

  static void reflect(Reflect<Graphic>& r);

 private:
  double now(bool unscaled) const;

  float fade_from_ = 1.0f;
  float fade_to_ = 1.0f;
  double fade_start_ = 0.0;
  float fade_duration_ = 0.0f;
  bool fade_unscaled_ = false;
  bool has_look_ = false;
  glm::vec4 look_color_{1.0f};
};

class Image : public Graphic {
 public:
  std::string sprite;  ///< Sprite name; empty draws a flat rectangle of `color`.
  FillMethod fill_method = FillMethod::kHorizontal;
  /// Flipped left to right when the layout is mirrored for a right-to-left language: arrows
  /// that point back or forward. Pictures of things (animals, weapons) keep their side.
  bool mirror_with_layout = false;

  /// Share of the picture shown. [Limit: 0..1, kept there on every write]
  float fill_amount() const;
  void set_fill_amount(float amount);
  void set_sprite(const std::string& name) { sprite = name; }
  /// Sizes the object's UIRect to the sprite's native size. False (and a warning) when the
  /// sprite size is unknown or the object has no UIRect.
  bool set_native_size();

  void append_draw(DrawList& out, const ScreenRect& rect, glm::vec4 tint, float scale) const override;
  static void reflect(Reflect<Image>& r);

 private:
  void set_native_size_method() { set_native_size(); }
  float fill_amount_ = 1.0f;
};

class Text : public Graphic {
 public:
  Text() { raycast_target = false; }  // Labels on buttons and over the aim area must not eat touches.

  std::string text;          ///< UTF-8, in logical order; display shaping is the locale layer's.
  float font_size = 14.0f;   ///< Canvas units; scaled with the canvas. [Limit: > 0]
  TextAlign alignment = TextAlign::kLeft;
  VerticalAlign vertical_alignment = VerticalAlign::kTop;
  std::string font_family;   ///< Family hint ("Noto Sans Arabic"); empty picks fonts by script.
  bool right_to_left = false;///< The text reads right to left.
  TextOverflow overflow = TextOverflow::kWrap;  ///< Too wide for its rectangle: wrap, shrink or spill.

  void set_text(const std::string& value) { text = value; }

  void append_draw(DrawList& out, const ScreenRect& rect, glm::vec4 tint, float scale) const override;
  static void reflect(Reflect<Text>& r);
};

}  // namespace hf::ui

HF_ENUM_NAMES(hf::ui::TextAlign, {"left", 0}, {"center", 1}, {"right", 2});
HF_ENUM_NAMES(hf::ui::VerticalAlign, {"top", 0}, {"middle", 1}, {"bottom", 2});
HF_ENUM_NAMES(hf::ui::TextOverflow, {"overflow", 0}, {"shrink", 1}, {"wrap", 2});
HF_ENUM_NAMES(hf::ui::FillMethod, {"horizontal", 0}, {"vertical", 1}, {"radial", 2});
