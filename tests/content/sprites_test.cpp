// The shipped pictures: every sprite name the shipped scenes and templates give a widget or a
// component (an Image's own picture, and the pictures components swap in at run time: day
// tiles, language entries and badges, switches, animal, weapon and vehicle pictures) has a PNG
// in assets/sprites that decodes, and every PNG there is named by something, so pictures
// nobody shows do not pile up. The names are read from the scene data itself.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/picture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui.h"
#include "content/content_fixture.h"

namespace hf::test {
namespace {

const std::filesystem::path kSprites = kAssets / "sprites";
// UI pictures are drawn at about twice their size on a 1280 x 720 menu; anything far larger
// is a mistake that costs memory and download size for nothing.
constexpr int kMaxSide = 1024;
constexpr std::uintmax_t kMaxFolderBytes = 3u << 20;

/// Sprite name -> where it is named ("file: object path: field").
using Uses = std::map<std::string, std::vector<std::string>>;

struct Harvest {
  Uses pictures;                  ///< Names that must be files in assets/sprites.
  std::set<std::string> drawn;    ///< Names cameras render into at run time: no file for those.
};

bool names_pictures(const std::string& field) {
  std::string lower = field;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Every picture field is called ...sprite... or ...texture... (a material's, a camera's
  // target) except the damage flash's list and the level looks' tree textures.
  return lower.find("sprite") != std::string::npos || lower.find("texture") != std::string::npos ||
         lower == "ref_imgs" || lower == "ref_trees_textrs";
}

/// Object paths of a scene or template, to tell a list of objects ("mission_Sprites") from a
/// list of pictures.
void index_paths(const Json& object, const std::string& parent, std::set<std::string>& paths) {
  const std::string path = parent.empty() ? object.value("name", "") : parent + "/" + object.value("name", "");
  paths.insert(path);
  if (auto it = object.find("children"); it != object.end())
    for (const Json& c : *it) index_paths(c, path, paths);
}

void collect_strings(const Json& v, std::vector<std::string>& out) {
  if (v.is_string()) out.push_back(v.get<std::string>());
  if (v.is_array())
    for (const Json& e : v) collect_strings(e, out);
}

/// Picture names under `fields` (a component's fields or a record inside them), recursively.
void collect_fields(const Json& fields, const std::string& where, const std::set<std::string>& paths, Uses& uses) {
  if (fields.is_array()) {
    for (const Json& e : fields) collect_fields(e, where, paths, uses);
    return;
  }
  if (!fields.is_object()) return;
  for (const auto& [key, value] : fields.items()) {
    if (names_pictures(key)) {
      std::vector<std::string> names;
      collect_strings(value, names);
      for (const std::string& n : names)
        if (!n.empty() && n[0] != '#' && n[0] != '.' && !paths.count(n)) uses[n].push_back(where + ": " + key);
    }
    collect_fields(value, where, paths, uses);
  }
}

void collect_object(const Json& object, const std::string& file, const std::string& parent, const std::set<std::string>& paths,
                    Harvest& out) {
  const std::string path = parent.empty() ? object.value("name", "") : parent + "/" + object.value("name", "");
  if (auto it = object.find("components"); it != object.end())
    for (const Json& c : *it) {
      const auto f = c.find("fields");
      if (f == c.end()) continue;
      collect_fields(*f, file + ": " + path + ": " + c.value("type", "?"), paths, out.pictures);
      if (c.value("type", "") == "Camera" && f->contains("target_texture") && (*f)["target_texture"].is_string())
        out.drawn.insert((*f)["target_texture"].get<std::string>());
    }
  if (auto it = object.find("children"); it != object.end())
    for (const Json& c : *it) collect_object(c, file, path, paths, out);
}

Json read_json(const std::filesystem::path& file) {
  std::ifstream in(file);
  return Json::parse(in);
}

Harvest read_shipped_sprite_names() {
  Harvest out;
  for (const char* folder : {"scenes", "templates"}) {
    for (const auto& e : std::filesystem::directory_iterator(kAssets / folder)) {
      if (e.path().extension() != ".json" || e.path().stem() == "build_list") continue;
      const Json data = read_json(e.path());
      // A scene holds "objects"; a template is one root object.
      std::vector<const Json*> roots;
      if (auto it = data.find("objects"); it != data.end())
        for (const Json& o : *it) roots.push_back(&o);
      else
        roots.push_back(&data);
      std::set<std::string> paths;
      for (const Json* r : roots) index_paths(*r, "", paths);
      for (const Json* r : roots) collect_object(*r, e.path().filename().string(), "", paths, out);
    }
  }
  // A picture a camera draws (a map) is shown by name like a file's, but has no file.
  for (const std::string& name : out.drawn) out.pictures.erase(name);
  return out;
}

/// Every picture the shipped scenes and templates name (read once: the mission scenes are large).
const Harvest& shipped_sprite_names() {
  static const Harvest harvest = read_shipped_sprite_names();
  return harvest;
}

std::vector<std::string> shipped_pngs() {
  std::vector<std::string> out;
  if (!std::filesystem::is_directory(kSprites)) return out;
  for (const auto& e : std::filesystem::directory_iterator(kSprites))
    if (e.path().extension() == ".png") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ShippedSprites, EveryPictureTheScenesNameIsAPngThatDecodes) {
  const Uses& uses = shipped_sprite_names().pictures;
  ASSERT_FALSE(uses.empty()) << "no sprite names found in the shipped scenes: the harvest is broken";
  // Every name is checked, so one run lists every missing or broken picture.
  for (const auto& [name, where] : uses) {
    const std::string named_by = name + " (named by " + where.front() + ")";
    const std::filesystem::path file = kSprites / (name + ".png");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      ADD_FAILURE() << file.string() << " is missing: " << named_by;
      continue;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const PictureDecodeResult pic = decode_picture(bytes);
    if (pic.status != PictureDecodeStatus::kOk) {
      ADD_FAILURE() << file.string() << " does not decode (" << pic.error << "): " << named_by;
      continue;
    }
    EXPECT_LE(std::max(pic.picture.width, pic.picture.height), kMaxSide)
        << file.string() << " is " << pic.picture.width << " x " << pic.picture.height << ", larger than a UI picture needs";
  }
}

TEST(ShippedSprites, EveryShippedPngIsNamedBySomething) {
  const Uses& uses = shipped_sprite_names().pictures;
  std::uintmax_t bytes = 0;
  for (const std::string& stem : shipped_pngs()) {
    EXPECT_TRUE(uses.count(stem)) << "assets/sprites/" << stem
                                  << ".png is not named by any shipped scene or template; delete it or drop its recipe";
    bytes += std::filesystem::file_size(kSprites / (stem + ".png"));
  }
  EXPECT_LT(bytes, kMaxFolderBytes) << "the pictures together are larger than the download should carry";
}

void live_sprites(const SceneObject& o, std::set<std::string>& out) {
  for (const ui::Image* image : o.get_components<ui::Image>())
    if (!image->sprite.empty()) out.insert(image->sprite);
  for (Transform* child : o.transform().children()) live_sprites(child->object(), out);
}

// The harvest reads field names; the engine is what actually shows pictures. Going through the
// menu screens whose code swaps pictures (a language entry selected, a switch turned off, a
// day claimed and its reward), every picture on any widget must be one the
// harvest found, so a picture field the harvest cannot see fails here rather than shipping
// without its file.
TEST_F(ContentTest, EveryPictureTheMenusShowIsOneTheScenesName) {
  const Harvest& harvest = shipped_sprite_names();
  std::set<std::string> shown;
  auto look = [&] {
    for (const SceneObject* root : engine().roots()) live_sprites(*root, shown);
  };
  auto press = [&](const char* path) {
    const ui::ClickResult r = ui::click(path);
    EXPECT_TRUE(r.ok()) << r.message;
    seconds(1.0);  // dialogues slide in and out
    look();
  };
  const SceneLoadResult loaded = engine().load_scene_now("Main_MenuS");
  ASSERT_TRUE(loaded.ok) << loaded.message();
  seconds(0.2);
  look();
  press("MenuCanvas/MainMenu/Language");
  press("MenuCanvas/Languages/Lang3");
  press("MenuCanvas/TopBar/Back");
  press("MenuCanvas/MainMenu/Setting");
  press("MenuCanvas/SettingDialog/Box/Music");
  press("MenuCanvas/SettingDialog/Box/OK");
  press("MenuCanvas/MainMenu/Daily_Reward");
  press("MenuCanvas/DailyPanel/Box/Day1");
  for (const char* swapped : {"lang_selected", "toggle_off", "daily_claimed"})
    EXPECT_TRUE(shown.count(swapped)) << "the walk through the menus did not reach " << swapped;
  for (const std::string& name : shown)
    EXPECT_TRUE(harvest.pictures.count(name) || harvest.drawn.count(name)) << name << " is on a widget but no scene field names it";
}

}  // namespace
}  // namespace hf::test
