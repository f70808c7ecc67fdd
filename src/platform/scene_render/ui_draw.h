#pragma once
// The widget layer's draw list on the renderer's overlay: rectangles, pictures with their fill
// (nine-sliced when the sprite has a border, so panels and buttons keep round corners at any
// size), and text fitted to its rectangle and placed in it by alignment.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/net/picture.h"
#include "platform/render/render_types.h"
#include "platform/scene_render/nine_slice.h"
#include "platform/scene_render/text_fit.h"
#include "platform/ui/ui_types.h"

namespace hf {
class Renderer;
}

namespace hf::scene {

/// Publishes a picture made at run time (a promoted game's picture from the network) under a
/// sprite name: every sprite library uploads it before it next draws, and widgets can size
/// themselves to it (ui::sprite_size). A later picture under the same name replaces it; it
/// also wins over a file of that name. Game loop only.
void publish_sprite(const std::string& name, Picture picture);

/// Pictures the UI names by sprite, loaded on first use from `dir`/NAME.png, or published at
/// run time. A name with no readable picture draws as a plain white picture tinted by the
/// widget's colour, so a missing file leaves a visible placeholder instead of a hole (and one
/// warning naming it). `dir`/slices.json, when there is one, says which sprites are
/// nine-sliced and how:
///   {"slices": {"button": {"border": [l, t, r, b], "pixels_per_unit": 2}, ...}}
/// A broken file is reported once, naming it and what is wrong, and nothing is sliced.
class SpriteLibrary {
 public:
  SpriteLibrary(Renderer& renderer, std::filesystem::path dir);
  ~SpriteLibrary();
  SpriteLibrary(const SpriteLibrary&) = delete;
  SpriteLibrary& operator=(const SpriteLibrary&) = delete;

  /// The picture for a sprite name; empty names the plain white picture.
  Sprite get(std::string_view name);
  /// Adds or replaces a sprite from straight-alpha RGBA rows, top row first (a picture fetched
  /// from the network). False, with a warning naming it, when the renderer refuses it.
  bool set(const std::string& name, int width, int height, const uint8_t* rgba, size_t byte_count);
  /// Names a texture the caller made (a camera's render target) as a sprite and takes it over:
  /// it is destroyed when replaced under the same name or with the library.
  void adopt(const std::string& name, TextureHandle texture);
  size_t loaded() const { return sprites_.size(); }
  /// How a sprite is nine-sliced, or null when it is drawn whole.
  const SliceBorder* slice(std::string_view name) const;
  /// Reads `file` as a slices file (the format above); the message names what is wrong.
  static Status read_slices(const std::filesystem::path& file, std::unordered_map<std::string, SliceBorder>& out);
  /// The pixels of a sprite, for textures laid on models: published or read from its file
  /// once, and kept. Null (after one warning) when there is no usable picture.
  const Picture* picture(std::string_view name);

 private:
  /// Uploads what was published since the last look.
  void take_published();
  std::optional<Picture> read_file(const std::string& name) const;

  Renderer& renderer_;
  std::filesystem::path dir_;
  TextureHandle white_;
  std::unordered_map<std::string, TextureHandle> sprites_;  ///< Missing files map to white_.
  std::unordered_map<std::string, SliceBorder> slices_;
  std::unordered_map<std::string, std::optional<Picture>> pictures_;  ///< Empty when unusable.
  uint64_t published_seen_ = 0;  ///< The publication count last taken.
};

/// Draws every command of `list` in order. Text with no family of its own uses
/// `default_family` (empty lets the renderer pick fonts by script); texts are fitted to their
/// rectangles through `fits`, which remembers them across frames.
void draw_ui(Renderer& renderer, const ui::DrawList& list, SpriteLibrary& sprites, TextFitCache& fits,
             std::string_view default_family = {});

/// The font family that draws a language's text best when a label names none: the
/// Japanese and Chinese forms of the CJK font differ in many shared characters. Empty for
/// languages the renderer's per-script fall-backs already cover. `culture` is a code such as
/// "ja", "zh-CN" or "en".
std::string_view font_family_for_culture(std::string_view culture);

}  // namespace hf::scene
