#pragma once
// The exit dialogue: "YES" quits, "NO" slides the dialogue out, and the featured games open
// their store pages.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"

class Exit_Screen : public hf::Component {
 public:
  /// One featured game of the dialogue.
  struct Ref_HotGames_Meta {
    std::string item_Name;
    int32_t iD = 0;
    std::string game_Sprite;            ///< Its picture.
    hf::Ref<hf::ui::Image> game_Image;  ///< Where the picture is shown.
    std::string game_Link;              ///< Its store page.
    static void reflect(hf::Reflect<Ref_HotGames_Meta>& r);
  };

  std::vector<Ref_HotGames_Meta> ref_Hot_Games;

  /// "YES" quits the game; "NO" slides the dialogue out and hides it 0.5 s later.
  void BaiscButton(std::string name);
  /// Opens the store page of featured game `Id` (its position in ref_Hot_Games).
  void ButtonClicked(int32_t Id);
  void Deactive_Exit_Dialouge();
  void Set_Images();

  static void reflect(hf::Reflect<Exit_Screen>& r);

 protected:
  void on_enabled() override { Set_Images(); }

 private:
  hf::Routine basicbutttonClick(std::string name);
  hf::Routine butttonClick(int32_t id);
};
