#pragma once
// Cross-promotion: when it first runs it asks the promotion server how many of our other games
// it advertises, picks one at random, downloads its picture into an image and its store link
// into memory, and tells a popup the picture is ready; the popup's button opens the link. All
// requests run in the background; offline or without a server nothing shows and nothing is
// said to the player. The server's address comes from the settings (see
// platform/kits/ads/crosspromo_settings.h); with none the component does nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/kits/ads/crosspromo_settings.h"
#include "platform/net/picture.h"
#include "platform/ui/graphic.h"

class WebTextFileChecker : public hf::Component {
 public:
  static constexpr const char* kCountPath = "/gamelinks/gamecount.txt";
  static constexpr const char* kPopupMessage = "ref_OpenPoPUP";
  static constexpr const char* kMissingPictureLog = "PLEASE ADD IMAGE TO SERVER";
  /// A promotion server lists a handful of games; a count above this is garbage.
  static constexpr int32_t kMaxPromotedGames = 10000;

  int32_t total_games_Links = 0;  ///< Games the server announces. [Limit: 0..kMaxPromotedGames]
  int32_t selected_game = 0;      ///< Game picked, 1..total_games_Links; 0 until the count came.
  hf::Ref<hf::ui::Image> img;     ///< Receives the promoted game's picture.
  hf::ObjectRef target;           ///< The popup told that the picture is ready.
  std::string callLink;           ///< The promoted game's link, exactly as the server sent it.

  /// Where requests go; read from the settings when the component is created.
  hf::CrossPromoSettings settings;
  /// The last picture downloaded; `img` shows it under the sprite name picture_sprite_name().
  hf::Picture gameImage;

  void GoToLink(std::string str);
  /// Opens callLink with the system, if it is an http, https or market link.
  void OpenRealLink();
  std::string get_gameImage_Url(int32_t lucky_game) const;
  std::string get_gameLink_Url(int32_t lucky_game) const;
  /// The sprite name a downloaded picture of game N is shown under.
  static std::string picture_sprite_name(int32_t game);
  /// The game count in the server's answer: decimal 0..kMaxPromotedGames, blanks around it
  /// allowed; nullopt for anything else.
  static std::optional<int32_t> parse_game_count(std::string_view answer);

  /// The connectivity probe; on success starts CallFinal.
  void checkInternetConnection();
  /// Fetches the picture of the selected game.
  void CallFinal();
  void Check_GameCount();
  /// Fetches the link of the selected game.
  void Check();

  static void reflect(hf::Reflect<WebTextFileChecker>& r);

 protected:
  void on_created() override;
  void on_first_run() override;

 private:
  enum class CountState : uint8_t { kWaiting, kKnown, kFailed };
  hf::Routine run();
  bool ready(const char* what) const;
  void fetch_picture();
  void fetch_link();

  CountState count_state_ = CountState::kWaiting;
  // Check and CallFinal can start before the count has come; they then wait for it instead of
  // asking for a game 0 that does not exist.
  bool link_waiting_ = false;
  bool picture_waiting_ = false;
};
