#pragma once
// The daily reward: a repeating cycle of bonus entries. A claim grants the entry's item, moves
// the cycle on and locks the next claim until a moment in local wall-clock time; while locked
// a countdown shows, and once the moment has passed the main menu's daily button appears.
// The unlock moment is stored in a language- and region-independent text form, so changing
// the device's language or region never loses or moves it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/locale/date_time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

class Daily_Reward : public hf::Component {
 public:
  enum class item_Type : int32_t {
    None = 0,
    Coins = 1,
    Cash = 2,
    Gems = 3,
    Medikit = 4,
    Armors = 5,
    Missiles = 6,
    AirStrikes = 7,
  };

  /// One day of the cycle.
  struct Get_Daily_Bonus {
    item_Type selected_Item = item_Type::None;  ///< What the entry grants.
    int32_t bonus_Quantity = 0;                 ///< How much. [Limit: > 0 to grant anything]
    hf::Ref<hf::ui::Button> bonus_Button;       ///< The entry's button; its Image shows the sprites.
    std::string bonus_day_string;               ///< The entry's day label.
    hf::Ref<hf::ui::Text> bonus_day_Text;       ///< Shows bonus_day_string.
    std::string noraml_Sprite;                  ///< Button picture of an entry not yet claimed.
    std::string claim_Sprite;                   ///< Button picture of a claimed entry.
    std::string reward_Sprite;                  ///< The reward's picture in the reward dialogue.
    hf::Ref<hf::ui::Text> reward_text;          ///< Names what the entry gives ("+100 coins").
    hf::ObjectRef claim_button;                 ///< Shown on the entry while it can be claimed.
    static void reflect(hf::Reflect<Get_Daily_Bonus>& r);
  };

  /// The store page "Santa" opens.
  static constexpr const char* kSantaLink = "https://play.google.com/store/apps/details?id=com.huntfall.santa";

  hf::ObjectRef Daily_Reward_Button;   ///< The main menu's daily button; shown only while a claim is possible.
  hf::ObjectRef Daily_Bonus_Dialouge;  ///< The panel with the entries.
  hf::ObjectRef Reward_Dialouge;       ///< Shown after a claim attempt.
  hf::Ref<hf::ui::Text> Congrats_Reward_Text_Heading;
  hf::Ref<hf::ui::Text> Congrats_Reward_Text_Description;
  hf::Ref<hf::ui::Text> Failed_Reward_Text_Heading;
  hf::Ref<hf::ui::Text> Failed_Reward_Text_Description;
  hf::Ref<hf::ui::Image> Reward_Image;
  hf::Ref<hf::ui::Text> remaining_Time;     ///< Label shown while locked.
  hf::Ref<hf::ui::Text> claim_reward_text;  ///< Label shown while a claim is possible.
  hf::Ref<hf::ui::Text> timer_text;         ///< The countdown, hours:minutes:seconds.
  hf::LocalDateTime FutureDate;             ///< From this moment the next claim is possible.
  hf::LocalDateTime CurrentDate;            ///< Now, refreshed every frame.
  int32_t i_Years = 0, i_Months = 0, i_Days = 0, i_Hours = 0, i_Minutes = 0, i_Seconds = 0;
  std::string s_Years, s_Months, s_Days, s_Hours, s_Minutes, s_Seconds;
  bool canClaimReward = false;
  bool isrewardClaimed = false;  ///< Outcome of the last claim attempt.
  /// False between a successful claim and the "OK" of its dialogue; the countdown waits meanwhile.
  bool isRewardedDialougeActive = true;
  int32_t button_Clicked_Id = 0;  ///< Entry whose button was pressed last.
  std::vector<Get_Daily_Bonus> ref_Get_Daily_Bonus;
  std::string stringFutureDate;  ///< Last text read from "FutureDate".
  hf::LocalDateTime TempFutureDate;

  /// Remembers which entry's button was pressed (the entries pass their index before claiming).
  void ButtonId(int32_t iD) { button_Clicked_Id = iD; }
  /// Claims, locking the next claim for `hours`.
  void StartCounter(int32_t hours);
  /// "Back", "OK", "Santa".
  void ButtonClicked(std::string name);

  void SetDate();
  void HandlingTheBonuses();
  void RewardHandler();
  void CheckDailyBonus();
  void changeSprite();
  void addInventory(std::string ItemName);
  void Set_Reward_Item(int32_t value);
  int32_t Get_Reward_Item() const;

  /// The countdown text for `left`: whole hours (days included), minutes and seconds, each
  /// without leading zeros ("47:0:0", "5:3:9"); a span already over shows "0:0:0".
  static std::string countdown_text(const hf::DateTimeSpan& left);
  /// Text name of what an entry gives ("reward_coins_other"), or null when it gives nothing.
  static const char* reward_caption(item_Type type, int32_t quantity);

  static void reflect(hf::Reflect<Daily_Reward>& r);

 protected:
  void on_first_run() override;
  void on_frame() override;

 private:
  hf::Routine butttonClick(std::string name);
  hf::LocalDateTime now() const;
  void show_countdown(const hf::DateTimeSpan& left);
  void show_claim_buttons(int32_t current);

  int64_t shown_seconds_ = -1;  ///< Seconds last written to timer_text, so it is rebuilt only when it changes.
  bool claim_shown_ = false;    ///< canClaimReward as the Claim buttons last showed it.
};

HF_ENUM_NAMES(Daily_Reward::item_Type, {"None", 0}, {"Coins", 1}, {"Cash", 2}, {"Gems", 3}, {"Medikit", 4},
              {"Armors", 5}, {"Missiles", 6}, {"AirStrikes", 7});
