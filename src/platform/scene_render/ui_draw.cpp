#include "platform/scene_render/ui_draw.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/net/picture.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"

namespace hf::scene {

namespace {

// Sprite files larger than this are refused before reading: UI art is a few hundred pixels
// and a stray multi-gigabyte file must not be pulled into memory.
constexpr std::uintmax_t kMaxSpriteFileBytes = 32u << 20;

FillMode fill_mode(ui::FillMethod m) {
  switch (m) {
    case ui::FillMethod::kHorizontal: return FillMode::kHorizontal;
    case ui::FillMethod::kVertical: return FillMode::kVertical;
    case ui::FillMethod::kRadial: return FillMode::kRadial;
  }
  return FillMode::kHorizontal;
}

TextAlign text_align(ui::TextAlign a) {
  switch (a) {
    case ui::TextAlign::kLeft: return TextAlign::kLeft;
    case ui::TextAlign::kCenter: return TextAlign::kCenter;
    case ui::TextAlign::kRight: return TextAlign::kRight;
  }
  return TextAlign::kLeft;
}

Rect to_rect(const ui::ScreenRect& r) { return {r.x, r.y, r.width, r.height}; }

bool safe_sprite_name(std::string_view name) {
  return name.find("..") == std::string_view::npos && name.front() != '/' && name.find('\\') == std::string_view::npos;
}

struct Published {
  std::shared_ptr<const Picture> picture;
  uint64_t serial = 0;  ///< The publication count when it came.
};

std::unordered_map<std::string, Published>& published() {
  static std::unordered_map<std::string, Published> table;
  return table;
}
uint64_t& publications() {
  static uint64_t count = 0;
  return count;
}

}  // namespace

void publish_sprite(const std::string& name, Picture picture) {
  ui::set_sprite_size(name, {static_cast<float>(picture.width), static_cast<float>(picture.height)});
  published()[name] = Published{std::make_shared<const Picture>(std::move(picture)), ++publications()};
}

SpriteLibrary::SpriteLibrary(Renderer& renderer, std::filesystem::path dir) : renderer_(renderer), dir_(std::move(dir)) {
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = renderer_.create_texture(1, 1, white, sizeof white).value_or(TextureHandle{});
}

SpriteLibrary::~SpriteLibrary() {
  for (auto& [name, tex] : sprites_)
    if (tex.index != white_.index || tex.generation != white_.generation) renderer_.destroy_texture(tex);
  renderer_.destroy_texture(white_);
}

bool SpriteLibrary::set(const std::string& name, int width, int height, const uint8_t* rgba, size_t byte_count) {
  TextureResult t = renderer_.create_texture(width, height, rgba, byte_count);
  if (!t.ok()) {
    spdlog::warn("sprite '{}' cannot be made: {}", name, t.error());
    return false;
  }
  adopt(name, t.value());
  return true;
}

void SpriteLibrary::adopt(const std::string& name, TextureHandle texture) {
  auto [it, fresh] = sprites_.try_emplace(name, texture);
  if (!fresh) {
    const TextureHandle old = it->second;
    if ((old.index != white_.index || old.generation != white_.generation) &&
        (old.index != texture.index || old.generation != texture.generation))
      renderer_.destroy_texture(old);
    it->second = texture;
  }
}

void SpriteLibrary::take_published() {
  if (published_seen_ == publications()) return;
  for (const auto& [name, entry] : published()) {
    if (entry.serial <= published_seen_) continue;
    const Picture& p = *entry.picture;
    set(name, p.width, p.height, p.pixels.data(), p.pixels.size());
    pictures_.erase(name);
  }
  published_seen_ = publications();
}

std::optional<Picture> SpriteLibrary::read_file(const std::string& key) const {
  if (!safe_sprite_name(key)) {
    spdlog::warn("sprite name '{}' leaves the sprite folder; drawn as a plain picture", key);
    return std::nullopt;
  }
  const std::filesystem::path file = dir_ / (key + ".png");
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (ec) {
    spdlog::warn("sprite '{}': {} cannot be read ({}); drawn as a plain picture", key, file.string(), ec.message());
    return std::nullopt;
  }
  if (bytes > kMaxSpriteFileBytes) {
    spdlog::warn("sprite '{}': {} is {} bytes, more than a sprite may be; drawn as a plain picture", key, file.string(), bytes);
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PictureDecodeResult pic = decode_picture(data);
  if (pic.status != PictureDecodeStatus::kOk) {
    spdlog::warn("sprite '{}': {} is not a usable picture: {}; drawn as a plain picture", key, file.string(), pic.error);
    return std::nullopt;
  }
  return std::move(pic.picture);
}

Sprite SpriteLibrary::get(std::string_view name) {
  take_published();
  if (name.empty()) return Sprite{white_};
  if (auto it = sprites_.find(std::string(name)); it != sprites_.end()) return Sprite{it->second};

  const std::string key(name);
  sprites_.emplace(key, white_);  // Until proven otherwise, and for good if the file is bad.
  const std::optional<Picture> pic = read_file(key);
  if (!pic) return Sprite{white_};
  set(key, pic->width, pic->height, pic->pixels.data(), pic->pixels.size());
  return Sprite{sprites_[key]};
}

const Picture* SpriteLibrary::picture(std::string_view name) {
  take_published();
  const std::string key(name);
  if (auto it = pictures_.find(key); it != pictures_.end()) return it->second ? &*it->second : nullptr;
  if (auto it = published().find(key); it != published().end()) {
    pictures_[key] = *it->second.picture;
  } else {
    pictures_[key] = key.empty() ? std::nullopt : read_file(key);
  }
  const std::optional<Picture>& kept = pictures_[key];
  return kept ? &*kept : nullptr;
}

void draw_ui(Renderer& renderer, const ui::DrawList& list, SpriteLibrary& sprites, std::string_view default_family) {
  for (const ui::DrawCommand& cmd : list) {
    switch (cmd.kind) {
      case ui::DrawKind::kRect:
        renderer.draw_rect(to_rect(cmd.rect), cmd.color);
        break;
      case ui::DrawKind::kImage:
        renderer.draw_image(to_rect(cmd.rect), sprites.get(cmd.sprite), cmd.color, cmd.fill, fill_mode(cmd.fill_method));
        break;
      case ui::DrawKind::kText: {
        if (cmd.text.empty() || !(cmd.font_size > 0.0f)) break;
        const std::string_view family = cmd.font_family.empty() ? default_family : cmd.font_family;
        // Only text placed below the top of its box needs its height measured.
        float height = 0.0f;
        if (cmd.vertical_align != ui::VerticalAlign::kTop) height = renderer.measure_text(cmd.text, cmd.font_size, family).y;
        const glm::vec2 at = ui::text_origin(cmd, height);
        renderer.draw_text(cmd.text, at, cmd.font_size, cmd.color, text_align(cmd.align), family);
        break;
      }
    }
  }
}

std::string_view font_family_for_culture(std::string_view culture) {
  if (culture.starts_with("ja")) return "Noto Sans CJK JP";
  if (culture.starts_with("zh")) return "Noto Sans CJK SC";
  return {};
}

}  // namespace hf::scene
