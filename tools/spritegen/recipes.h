#pragma once
// Every picture the generator makes, by sprite name, and the shared look they are drawn in.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image.h"
#include "text.h"

namespace spritegen {

struct Context {
  Fonts& fonts;
  std::filesystem::path assets;  ///< The asset folder (mission scenes are read from it).
};

/// How the game nine-slices a picture (assets/sprites/slices.json): the border that keeps its
/// size, in the picture's pixels, and the pixels per canvas unit it was drawn at.
struct Slice {
  glm::vec4 border{0.0f};        ///< Left, top, right, bottom. [Limit: >= 0]
  float pixels_per_unit = 1.0f;  ///< [Limit: > 0]
};

struct Made {
  Image image;
  std::string error;                 ///< Empty on success, else what was missing or wrong.
  std::optional<Slice> slice = {};   ///< Set for pictures the game stretches by their middle.
};

struct Recipe {
  std::string name;                       ///< Sprite name: the file is NAME.png.
  std::function<Made(Context&)> make;
};

std::vector<Recipe> model_recipes();    ///< Animals, vehicles, weapons: the game's 3D models.
std::vector<Recipe> flat_recipes();     ///< Coins, medikits, rewards, lock, toggles, tiles, buttons.
std::vector<Recipe> badge_recipes();    ///< The language badges.
std::vector<Recipe> scene_recipes();    ///< Mission landscapes and the cross-promotion placeholders.
std::vector<Recipe> hud_recipes();      ///< The in-level HUD: scope, hit marker, damage flashes, counter icons.
std::vector<Recipe> widget_recipes();   ///< Nine-sliced buttons, tabs, panels, bars; icons; touch sticks.
std::vector<Recipe> title_recipes();    ///< The main menu's title, one per language.
std::vector<Recipe> surface_recipes();  ///< Textures that materials lay over models.

// --- The shared look -------------------------------------------------------------------------

/// Cream card the tile pictures sit on (animal, weapon, medikit, vehicle and day tiles): light
/// enough that the orange captions the menus print over the tiles stay readable, and a tile
/// the menus tint black for "locked" still reads as a tile.
void draw_card(Image& img, float corner_share = 0.12f);

/// A soft shadow of `subject` (its alpha, blurred, offset down and right) put under it.
void drop_shadow(Image& img, const Image& subject, glm::vec2 offset, int blur, float opacity);

/// The pictures side by side in rows on the menus' panel colour, for review.
Image contact_sheet(const std::vector<Image>& pictures);

}  // namespace spritegen
