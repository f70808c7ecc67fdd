/*
 * Turns the widget layer's draw commands into renderer calls and keeps the textures they name.
 * draw_ui walks the list and hands each command on as a rectangle, a picture or a caption.
 * Pictures go through SpriteLibrary, which finds a texture by name, loads a PNG on the first
 * request and remembers a failure as the white texture. Pictures made at run time sit in one table
 * shared by the libraries; each publication gets a rising number, and a library uploads the
 * entries numbered above the last one it saw. That check opens both get and picture, so a
 * published picture is found before a file is tried.
 */
#include "platform/scene_render/ui_draw.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "platform/locale/line_break.h"
#include "platform/net/picture.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"

namespace hf::scene {

namespace {

// Sprite files larger than this are refused before reading: UI art is a few hundred pixels
// and a stray multi-gigabyte file must not be pulled into memory.
constexpr std::uintmax_t kMaxSpriteFileBytes = 32u << 20;
// The slices file lists a few dozen sprites; anything much larger is not one.
constexpr std::uintmax_t kMaxSlicesFileBytes = 1u << 20;

// There is no default case, so a compiler can warn about an alignment that is not mapped; a value
// outside the enum ends up on the left.
TextAlign text_align(ui::TextAlign a) {
  switch (a) {
    case ui::TextAlign::kLeft: return TextAlign::kLeft;
    case ui::TextAlign::kCenter: return TextAlign::kCenter;
    case ui::TextAlign::kRight: return TextAlign::kRight;
  }
  return TextAlign::kLeft;
}

Rect to_rect(const ui::ScreenRect& r) { return {r.x, r.y, r.width, r.height}; }

// Sub-folders are allowed, as in icons/play, but two dots are refused anywhere, so a..b fails as
// well as ../a. The name must not be empty, because front() is read; get and picture answer empty
// names before this point.
bool safe_sprite_name(std::string_view name) {
  return name.find("..") == std::string_view::npos && name.front() != '/' && name.find('\\') == std::string_view::npos;
}

struct Published {
  std::shared_ptr<const Picture> picture;
  uint64_t serial = 0;  ///< The publication count when it came.
};

// Nothing locks this table or the count below, so publishing and drawing must share a thread.
// Entries are not removed, so a library made later still receives them.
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
  // A replaced entry gets a new number, so libraries that took the old picture upload this one
  // too. The count is raised first: numbers start at 1, above the 0 a new library starts from.
  published()[name] = Published{std::make_shared<const Picture>(std::move(picture)), ++publications()};
}

SpriteLibrary::SpriteLibrary(Renderer& renderer, std::filesystem::path dir) : renderer_(renderer), dir_(std::move(dir)) {
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = renderer_.create_texture(1, 1, white, sizeof white).value_or(TextureHandle{});
  const std::filesystem::path slices = dir_ / "slices.json";
  std::error_code ec;
  if (!dir_.empty() && std::filesystem::exists(slices, ec)) {
    // read_slices adds entries as it goes, so an error in the fifth slice leaves four in the map;
    // they are cleared here so that a broken file slices nothing.
    if (Status read = read_slices(slices, slices_); !read.ok) {
      spdlog::warn("{}; panels and buttons are drawn unsliced", read.message);
      slices_.clear();
    }
  }
}

Status SpriteLibrary::read_slices(const std::filesystem::path& file, std::unordered_map<std::string, SliceBorder>& out) {
  std::error_code ec;
  const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  // On failure file_size returns the largest value of its type, so without this test first an
  // unreadable file would be reported as too big.
  if (ec) return Status::failure(fmt::format("{} cannot be read: {}", file.string(), ec.message()));
  if (bytes > kMaxSlicesFileBytes)
    return Status::failure(fmt::format("{} is {} bytes, more than a slices file may be", file.string(), bytes));
  std::ifstream in(file, std::ios::binary);
  // With exceptions turned off, bad JSON comes back as a discarded value instead of being thrown.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) return Status::failure(fmt::format("{} is not valid JSON", file.string()));
  const auto list = doc.find("slices");
  if (!doc.is_object() || list == doc.end() || !list->is_object())
    return Status::failure(fmt::format("{} has no \"slices\" object", file.string()));
  for (const auto& [name, entry] : list->items()) {
    const auto border = entry.is_object() ? entry.find("border") : entry.end();
    if (!entry.is_object() || border == entry.end() || !border->is_array() || border->size() != 4)
      return Status::failure(fmt::format("{}: slice '{}' needs a \"border\" of four numbers", file.string(), name));
    SliceBorder s;
    for (size_t i = 0; i < 4; ++i) {
      const auto& v = (*border)[i];
      if (!v.is_number() || v.get<double>() < 0.0 || v.get<double>() > 4096.0)
        return Status::failure(fmt::format("{}: slice '{}' border {} is not a number of pixels 0..4096", file.string(), name, i));
      s.border[static_cast<glm::length_t>(i)] = v.get<float>();
    }
    // Optional; when it is absent the default in SliceBorder stays. Zero is refused here, although
    // a border may be zero.
    if (const auto ppu = entry.find("pixels_per_unit"); ppu != entry.end()) {
      if (!ppu->is_number() || !(ppu->get<double>() > 0.0) || ppu->get<double>() > 64.0)
        return Status::failure(fmt::format("{}: slice '{}' pixels_per_unit must be above 0 and at most 64", file.string(), name));
      s.pixels_per_unit = ppu->get<float>();
    }
    out.insert_or_assign(name, s);
  }
  return Status::success();
}

const SliceBorder* SpriteLibrary::slice(std::string_view name) const {
  // slices_ changes only in the constructor, so the returned pointer holds as long as the library
  // does.
  if (slices_.empty() || name.empty()) return nullptr;
  const auto it = slices_.find(std::string(name));
  return it == slices_.end() ? nullptr : &it->second;
}

SpriteLibrary::~SpriteLibrary() {
  // Many names can share the white texture, so it is skipped here and destroyed once at the end.
  for (auto& [name, tex] : sprites_)
    if (tex.index != white_.index || tex.generation != white_.generation) renderer_.destroy_texture(tex);
  renderer_.destroy_texture(white_);
}

bool SpriteLibrary::set(const std::string& name, int width, int height, const uint8_t* rgba, size_t byte_count) {
  TextureResult t = renderer_.create_texture(width, height, rgba, byte_count);
  // A refusal leaves whatever the name showed before, since adopt is not reached.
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
    // The old texture stays if it is the shared white one, or if the same handle is passed again,
    // which would otherwise be destroyed and then kept in use.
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
    // Drops the copy kept for picture, so its next call takes the new pixels. A pointer it gave
    // out earlier for this name ends here and must not be held across a publication.
    pictures_.erase(name);
  }
  // Moves on even when an upload was refused, so a bad picture is tried and warned about once, not
  // at every lookup.
  published_seen_ = publications();
}

// Remembers nothing itself: get and picture keep the outcome in separate maps, so a name used by
// both can be read, and warned about, once for each.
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
  // If set succeeded, adopt has put the new texture in place of white_; if it failed, the entry is
  // still white_.
  return Sprite{sprites_[key]};
}

const Picture* SpriteLibrary::picture(std::string_view name) {
  take_published();
  const std::string key(name);
  // An entry without a value is a remembered failure and gives null without trying the file again.
  if (auto it = pictures_.find(key); it != pictures_.end()) return it->second ? &*it->second : nullptr;
  if (auto it = published().find(key); it != published().end()) {
    pictures_[key] = *it->second.picture;
  } else {
    pictures_[key] = key.empty() ? std::nullopt : read_file(key);
  }
  const std::optional<Picture>& kept = pictures_[key];
  return kept ? &*kept : nullptr;
}

namespace {

// The part of a picture a horizontal or vertical fill shows, cut here rather than by the
// renderer so that a bar can grow from the right in a mirrored layout and a flipped picture
// is cut on the side it is seen on.
struct Cut {
  Rect rect;
  // Shares of the texture: x and z are the left and right edges, y and w the upper and lower.
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
};

Cut cut_fill(const ui::DrawCommand& cmd) {
  Cut c{to_rect(cmd.rect)};
  // Swapped before the cut, so the formulas below start from the edge as it is seen: flipped and
  // filled to 0.25 from the left, the picture runs from 1 to 0.75.
  if (cmd.flip_x) std::swap(c.uv.x, c.uv.z);
  const float fill = std::clamp(cmd.fill, 0.0f, 1.0f);
  if (cmd.fill_method == ui::FillMethod::kHorizontal && fill < 1.0f) {
    c.rect.width *= fill;
    // A bar 200 pixels wide at fill 0.25 becomes 50 wide. From the right, x moves by 150 and uv.x
    // becomes 1 + (0 - 1) * 0.25 = 0.75; from the left, uv.z becomes 0.25.
    if (cmd.fill_from_right) {
      c.rect.x += cmd.rect.width - c.rect.width;
      c.uv.x = c.uv.z + (c.uv.x - c.uv.z) * fill;
    } else {
      c.uv.z = c.uv.x + (c.uv.z - c.uv.x) * fill;
    }
  } else if (cmd.fill_method == ui::FillMethod::kVertical && fill < 1.0f) {
    // The lower edge stays put: at height 100 and fill 0.25, y moves by 75 and the height becomes
    // 25. y has to move first, while the height is still the full one.
    c.rect.y += c.rect.height * (1.0f - fill);
    c.rect.height *= fill;
    c.uv.y = c.uv.w - (c.uv.w - c.uv.y) * fill;
  }
  return c;
}

void draw_picture(Renderer& renderer, const ui::DrawCommand& cmd, SpriteLibrary& sprites) {
  const Sprite sprite = sprites.get(cmd.sprite);
  // A radial fill keeps the whole rectangle and leaves the cutting to the renderer; it is drawn
  // unsliced even when the sprite has a border.
  if (cmd.fill_method == ui::FillMethod::kRadial) {
    Sprite s = sprite;
    if (cmd.flip_x) std::swap(s.uv_rect.x, s.uv_rect.z);
    renderer.draw_image(to_rect(cmd.rect), s, cmd.color, cmd.fill, FillMode::kRadial);
    return;
  }
  // Holds for commands with no fill method as well: they too need a fill above 0 to be drawn.
  if (cmd.fill <= 0.0f) return;
  const Cut cut = cut_fill(cmd);
  const SliceBorder* slice = sprites.slice(cmd.sprite);
  if (slice == nullptr) {
    renderer.draw_image(cut.rect, Sprite{sprite.texture, cut.uv}, cmd.color);
    return;
  }
  // A sliced bar keeps its round ends however little of it is filled: the border shrinks with
  // the rectangle instead of being cut off.
  std::array<SliceQuad, 9> quads;
  // Only the cut rectangle is used here, not its uv, so the flip is passed separately.
  const int n = nine_slice(cut.rect, renderer.texture_size(sprite.texture), *slice, cmd.scale, cmd.flip_x, quads);
  for (int i = 0; i < n; ++i)
    renderer.draw_image(quads[static_cast<size_t>(i)].rect, Sprite{sprite.texture, quads[static_cast<size_t>(i)].uv}, cmd.color);
}

void draw_caption(Renderer& renderer, const ui::DrawCommand& cmd, TextFitCache& fits, std::string_view default_family) {
  // Written as a negated comparison so that a NaN size is turned away too.
  if (cmd.text.empty() || !(cmd.font_size > 0.0f)) return;
  const std::string_view family = cmd.font_family.empty() ? default_family : cmd.font_family;
  const MeasureText measure = [&](std::string_view t, float size) { return renderer.measure_text(t, size, family); };
  static const LineBreaks breaks = [](std::string_view t) { return line_break_offsets(t); };
  const FittedText& fitted = fits.fit(cmd, family, measure, breaks);
  ui::DrawCommand placed = cmd;
  placed.font_size = fitted.font_size;
  // The fitted size may be smaller than the one asked for, so the origin is worked out from the
  // copy that carries it and from the fitted block's height.
  const glm::vec2 at = ui::text_origin(placed, fitted.block.y);
  renderer.draw_text(fitted.text, at, fitted.font_size, cmd.color, text_align(cmd.align), family);
}

}  // namespace

void draw_ui(Renderer& renderer, const ui::DrawList& list, SpriteLibrary& sprites, TextFitCache& fits,
             std::string_view default_family) {
  for (const ui::DrawCommand& cmd : list) {
    switch (cmd.kind) {
      case ui::DrawKind::kRect:
        renderer.draw_rect(to_rect(cmd.rect), cmd.color);
        break;
      case ui::DrawKind::kImage:
        draw_picture(renderer, cmd, sprites);
        break;
      case ui::DrawKind::kText:
        draw_caption(renderer, cmd, fits, default_family);
        break;
    }
  }
}

// Matches by prefix and case, so zh-CN and plain zh give the same font. The views point at
// literals and stay valid.
std::string_view font_family_for_culture(std::string_view culture) {
  if (culture.starts_with("ja")) return "Noto Sans CJK JP";
  if (culture.starts_with("zh")) return "Noto Sans CJK SC";
  return {};
}

}  // namespace hf::scene
