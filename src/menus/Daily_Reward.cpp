/*
 * Runs the reward cycle from two stored values, the unlock moment and the position of the next
 * entry. on_first_run loads them, and on_frame compares the clock with FutureDate to switch
 * between the claimable and the locked display. ButtonId must record the pressed entry before
 * StartCounter claims it. A successful claim stores a new moment through SetDate, advances the
 * position through HandlingTheBonuses, redraws the cards and pays through addInventory. The
 * countdown then rests until "OK" closes the reward dialogue.
 */
#include "menus/Daily_Reward.h"

#include <algorithm>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "core/pref_keys.h"
#include "menus/menu_helpers.h"
#include "menus/menu_managers.h"
#include "platform/anim/animator.h"
#include "platform/core/services.h"
#include "platform/net/open_url.h"
#include "platform/prefs/prefs.h"
#include "store/Store_Inventroy.h"

namespace {
constexpr int64_t kSecondsPerHour = 3600;
constexpr int64_t kSecondsPerMinute = 60;

void enable(const hf::Ref<hf::ui::Text>& text, bool on) {
  if (hf::ui::Text* t = text.get()) t->set_enabled(on);
}

const char* item_name(Daily_Reward::item_Type type) {
  return hf::enum_name(type, "None");
}

// The card picture is the Image on the same object as the button. Null when the button reference
// is empty or its object has no Image, so callers must check.
hf::ui::Image* button_image(const Daily_Reward::Get_Daily_Bonus& entry) {
  hf::ui::Button* button = entry.bonus_Button.get();
  return button != nullptr ? button->object().get_component<hf::ui::Image>() : nullptr;
}
}  // namespace

void Daily_Reward::Get_Daily_Bonus::reflect(hf::Reflect<Get_Daily_Bonus>& r) {
  r.field("selected_Item", &Get_Daily_Bonus::selected_Item)
      .field("bonus_Quantity", &Get_Daily_Bonus::bonus_Quantity)
      .field("bonus_Button", &Get_Daily_Bonus::bonus_Button)
      .field("bonus_day_string", &Get_Daily_Bonus::bonus_day_string)
      .field("bonus_day_Text", &Get_Daily_Bonus::bonus_day_Text)
      .field("noraml_Sprite", &Get_Daily_Bonus::noraml_Sprite)
      .field("claim_Sprite", &Get_Daily_Bonus::claim_Sprite)
      .field("reward_Sprite", &Get_Daily_Bonus::reward_Sprite)
      .field("reward_text", &Get_Daily_Bonus::reward_text)
      .field("claim_button", &Get_Daily_Bonus::claim_button);
}

void Daily_Reward::reflect(hf::Reflect<Daily_Reward>& r) {
  r.field("Daily_Reward_Button", &Daily_Reward::Daily_Reward_Button)
      .field("Daily_Bonus_Dialouge", &Daily_Reward::Daily_Bonus_Dialouge)
      .field("Reward_Dialouge", &Daily_Reward::Reward_Dialouge)
      .field("Congrats_Reward_Text_Heading", &Daily_Reward::Congrats_Reward_Text_Heading)
      .field("Congrats_Reward_Text_Description", &Daily_Reward::Congrats_Reward_Text_Description)
      .field("Failed_Reward_Text_Heading", &Daily_Reward::Failed_Reward_Text_Heading)
      .field("Failed_Reward_Text_Description", &Daily_Reward::Failed_Reward_Text_Description)
      .field("Reward_Image", &Daily_Reward::Reward_Image)
      .field("remaining_Time", &Daily_Reward::remaining_Time)
      .field("claim_reward_text", &Daily_Reward::claim_reward_text)
      .field("timer_text", &Daily_Reward::timer_text)
      .field("ref_Get_Daily_Bonus", &Daily_Reward::ref_Get_Daily_Bonus)
      .method("ButtonId", &Daily_Reward::ButtonId)
      .method("StartCounter", &Daily_Reward::StartCounter)
      .method("ButtonClicked", &Daily_Reward::ButtonClicked);
}

// Both the lock and the countdown take their time from here, so a clock installed in the services
// governs them together; without one the system clock is used.
hf::LocalDateTime Daily_Reward::now() const {
  const hf::Clock* clock = hf::services().clock;
  return clock != nullptr ? clock->now() : hf::system_clock().now();
}

void Daily_Reward::on_first_run() {
  button_Clicked_Id = 0;
  isRewardedDialougeActive = true;
  menu_helpers::set_active(Reward_Dialouge, false);
  if (hf::ui::Image* image = Reward_Image.get()) image->set_enabled(false);
  stringFutureDate = GamePrefs().get_string(pref_keys::FutureDate);
  // Empty or unreadable text is the earliest date: the reward can be claimed at once.
  TempFutureDate = hf::LocalDateTime::parse_storage_text(stringFutureDate).value_or(hf::LocalDateTime::earliest());
  FutureDate = TempFutureDate;
  CurrentDate = now();
  // canClaimReward is not decided here, so these two calls merely lay out the cards for the stored
  // position. The first on_frame compares the dates and brings up the Claim button if the moment
  // has passed.
  CheckDailyBonus();
  changeSprite();
}

std::string Daily_Reward::countdown_text(const hf::DateTimeSpan& left) {
  // The whole hours are shown, days included: a lock of two days that showed "23:0:0" with 47
  // hours to go would send the player back a day too early.
  const int64_t total = std::max<int64_t>(left.total_seconds(), 0);
  // For 7384 seconds: 7384 / 3600 = 2 hours, the remaining 184 / 60 = 3 minutes, and 7384 % 60 = 4
  // seconds, giving "2:3:4".
  return fmt::format("{}:{}:{}", total / kSecondsPerHour, total % kSecondsPerHour / kSecondsPerMinute,
                     total % kSecondsPerMinute);
}

const char* Daily_Reward::reward_caption(item_Type type, int32_t quantity) {
  // Only what addInventory grants is named: a card must not promise what the claim won't pay.
  if (quantity <= 0) return nullptr;
  const bool one = quantity == 1;
  // These cases must stay in step with addInventory. item_Type::Gems yields no caption, because
  // gems are paid under Cash.
  switch (type) {
    case item_Type::Coins: return one ? "reward_coins_one" : "reward_coins_other";
    case item_Type::Cash: return one ? "reward_gems_one" : "reward_gems_other";
    case item_Type::Medikit: return one ? "reward_medikit_one" : "reward_medikit_other";
    default: return nullptr;
  }
}

// At most one Claim button ends up visible, the one at the current position, and none while locked
// or when the position lies outside the list. Recording claim_shown_ lets on_frame skip this loop
// until the state changes.
void Daily_Reward::show_claim_buttons(int32_t current) {
  for (size_t i = 0; i < ref_Get_Daily_Bonus.size(); ++i)
    menu_helpers::set_active(ref_Get_Daily_Bonus[i].claim_button, canClaimReward && static_cast<int32_t>(i) == current);
  claim_shown_ = canClaimReward;
}

void Daily_Reward::show_countdown(const hf::DateTimeSpan& left) {
  const int64_t seconds = left.total_seconds();
  // Frames within the same second leave the text alone. The initial -1 differs from any span still
  // to run, so the first countdown is written.
  if (seconds == shown_seconds_) return;
  shown_seconds_ = seconds;
  if (hf::ui::Text* t = timer_text.get()) t->set_text(countdown_text(left));
}

void Daily_Reward::on_frame() {
  // One reading serves the whole frame, so the comparison and the remaining time below cannot
  // disagree.
  CurrentDate = now();
  hf::SceneObject* daily_button = Daily_Reward_Button.get();
  if (CurrentDate > FutureDate) {
    canClaimReward = true;
    enable(claim_reward_text, true);
    enable(remaining_Time, false);
    enable(timer_text, false);
    if (daily_button != nullptr) {
      daily_button->set_active(true);
      if (auto* button = daily_button->get_component<hf::ui::Button>()) button->set_interactable(true);
      if (auto* anim = daily_button->get_component<hf::Animator>()) anim->set_enabled(true);
    }
    // The labels and the daily button are set again each frame, but the cards are touched just
    // once on becoming claimable.
    if (!claim_shown_) show_claim_buttons(Get_Reward_Item());
    return;
  }
  // After a successful claim this block is skipped until "OK", so the labels and the timer keep
  // their last state behind the dialogue. canClaimReward stays false meanwhile because
  // StartCounter cleared it.
  if (isRewardedDialougeActive) {
    enable(claim_reward_text, false);
    enable(remaining_Time, true);
    enable(timer_text, true);
    show_countdown(FutureDate - CurrentDate);
    canClaimReward = false;
  }
  // Takes the Claim button away if the claim lapses without being used, for instance when the
  // device clock is set back before FutureDate.
  if (claim_shown_ != canClaimReward) show_claim_buttons(Get_Reward_Item());
  if (daily_button != nullptr) daily_button->set_active(false);
}

void Daily_Reward::StartCounter(int32_t hours) {
  menu_helpers::button_sound();
  // A refused claim stores nothing and leaves the cycle position alone; it just opens the dialogue
  // with the failure texts. The countdown goes on running behind it.
  if (!canClaimReward) {
    isrewardClaimed = false;
    RewardHandler();
    return;
  }
  // The claim locks the reward at once: the entry after this one is interactable from now on,
  // and a second tap on it before the lock shows (the reward dialogue keeps the countdown from
  // refreshing) must not pay a second day.
  canClaimReward = false;
  // The new unlock moment, the next day's position and the reward are stored together: a crash
  // in the middle never leaves a reward paid twice or a day used up unpaid.
  hf::PrefsTransaction claim(GamePrefs());
  // SetDate returns early while a moment is stored, so without this clearing the new lock would
  // never be written.
  GamePrefs().set_string(pref_keys::FutureDate, "");
  // The cast makes the multiplication 64-bit, so a large hour count cannot overflow int32_t. For
  // 24 hours it adds 86400 seconds.
  FutureDate = now().plus_seconds(static_cast<int64_t>(hours) * kSecondsPerHour);
  s_Years = std::to_string(FutureDate.year());
  s_Months = std::to_string(FutureDate.month());
  s_Days = std::to_string(FutureDate.day());
  s_Hours = std::to_string(FutureDate.hour());
  s_Minutes = std::to_string(FutureDate.minute());
  s_Seconds = std::to_string(FutureDate.second());
  // SetDate rebuilds the moment from these six fields, so they must be filled before it is called.
  i_Years = FutureDate.year();
  i_Months = FutureDate.month();
  i_Days = FutureDate.day();
  i_Hours = FutureDate.hour();
  i_Minutes = FutureDate.minute();
  i_Seconds = FutureDate.second();
  SetDate();
  // The position moves on before the two redraws, which read it back from the store. The payment
  // below is unaffected, as it goes by button_Clicked_Id and not by the position.
  HandlingTheBonuses();
  CheckDailyBonus();
  changeSprite();
  if (menu_helpers::check_index(*this, "ref_Get_Daily_Bonus (button_Clicked_Id)", button_Clicked_Id,
                                ref_Get_Daily_Bonus.size()))
    addInventory(item_name(ref_Get_Daily_Bonus[static_cast<size_t>(button_Clicked_Id)].selected_Item));
  // Committed after addInventory so that the payment falls inside the transaction; the video
  // request waits until the claim is complete.
  claim.commit();
  menu_helpers::request_rewarded_video();
  HF_TRACE("daily_reward_claimed",
            {{"entry", button_Clicked_Id}, {"until", GamePrefs().get_string(pref_keys::FutureDate)}});
}

void Daily_Reward::SetDate() {
  // Only when no unlock moment is stored: a claim clears it first.
  if (!GamePrefs().get_string(pref_keys::FutureDate).empty()) return;
  // Rebuilding from whole fields drops any fraction of a second. The result is empty when the
  // fields form no valid date.
  const auto built = hf::LocalDateTime::from_fields(i_Years, i_Months, i_Days, i_Hours, i_Minutes, i_Seconds);
  if (!built)
    spdlog::error("{} (Daily_Reward): {}-{}-{} {}:{}:{} is no date; the reward unlocks at once", object().path(),
                  i_Years, i_Months, i_Days, i_Hours, i_Minutes, i_Seconds);
  FutureDate = built.value_or(hf::LocalDateTime::earliest());
  GamePrefs().set_string(pref_keys::FutureDate, FutureDate.to_storage_text());
  // The moment is read back from its stored text, so the running game uses the same value a
  // restart would load.
  stringFutureDate = GamePrefs().get_string(pref_keys::FutureDate);
  TempFutureDate = hf::LocalDateTime::parse_storage_text(stringFutureDate).value_or(hf::LocalDateTime::earliest());
  FutureDate = TempFutureDate;
}

void Daily_Reward::HandlingTheBonuses() {
  const auto entries = static_cast<int32_t>(ref_Get_Daily_Bonus.size());
  // Set_Reward_Item adds to the position, so passing -current lands on 0. With 7 entries, position
  // 2 moves to 3 and 6 goes back to 0; a stored 9 also returns to 0, and -1 is lifted to 0 by the
  // +1. The signed entry count keeps entries - 1 at -1 for an empty list, where an unsigned one
  // would wrap.
  const int32_t current = Get_Reward_Item();
  // From the last entry the cycle starts over; a stored position past the end (fewer entries
  // than when it was written) starts over too instead of climbing for ever.
  if (current >= entries - 1 || current < 0)
    Set_Reward_Item(-current);
  else
    Set_Reward_Item(1);
  // RewardHandler chooses between the congratulation and failure texts by this flag, so it must be
  // set first.
  isrewardClaimed = true;
  RewardHandler();
}

void Daily_Reward::RewardHandler() {
  menu_helpers::set_active(Reward_Dialouge, true);
  const bool ok = isrewardClaimed;
  if (hf::ui::Image* image = Reward_Image.get()) image->set_enabled(ok);
  enable(Congrats_Reward_Text_Heading, ok);
  enable(Congrats_Reward_Text_Description, ok);
  enable(Failed_Reward_Text_Heading, !ok);
  enable(Failed_Reward_Text_Description, !ok);
  // Pauses the countdown after a success until "OK" sets the flag again. A failed attempt leaves
  // it as it was.
  if (ok) isRewardedDialougeActive = false;
}

void Daily_Reward::CheckDailyBonus() {
  const int32_t current = Get_Reward_Item();
  for (size_t i = 0; i < ref_Get_Daily_Bonus.size(); ++i) {
    const Get_Daily_Bonus& entry = ref_Get_Daily_Bonus[i];
    // The current entry stays pressable even while locked; it is the canClaimReward test in
    // StartCounter that refuses an early press.
    if (hf::ui::Button* button = entry.bonus_Button.get()) button->set_interactable(static_cast<int32_t>(i) == current);
    if (hf::ui::Text* day = entry.bonus_day_Text.get()) day->set_text(entry.bonus_day_string);
    if (hf::ui::Text* reward = entry.reward_text.get()) {
      const char* caption = reward_caption(entry.selected_Item, entry.bonus_Quantity);
      // An entry that grants nothing has its text switched off, so wording left from the scene
      // does not show as a promise.
      reward->set_enabled(caption != nullptr);
      if (caption != nullptr) menu_helpers::show_name(reward, caption, std::to_string(entry.bonus_Quantity));
    }
  }
  show_claim_buttons(current);
}

void Daily_Reward::changeSprite() {
  // The position splits the cards: at 3, entries 0 to 2 get the claimed picture and entries from 3
  // on the normal one. In a claim this must run after the position has advanced, or the card just
  // claimed would keep its normal picture.
  const int32_t current = Get_Reward_Item();
  for (size_t i = 0; i < ref_Get_Daily_Bonus.size(); ++i) {
    const Get_Daily_Bonus& entry = ref_Get_Daily_Bonus[i];
    hf::ui::Image* picture = button_image(entry);
    if (static_cast<int32_t>(i) >= current) {
      if (picture != nullptr) picture->set_sprite(entry.noraml_Sprite);
      continue;
    }
    if (picture != nullptr) picture->set_sprite(entry.claim_Sprite);
    // The reward picture ends on the entry just claimed.
    if (hf::ui::Image* reward = Reward_Image.get()) reward->set_sprite(entry.reward_Sprite);
  }
}

void Daily_Reward::addInventory(std::string ItemName) {
  // Checked here as well as in StartCounter because this method is public and indexes the list
  // itself. The item comes from the argument, but the amount comes from the pressed entry.
  if (!menu_helpers::check_index(*this, "ref_Get_Daily_Bonus (button_Clicked_Id)", button_Clicked_Id,
                                 ref_Get_Daily_Bonus.size()))
    return;
  const int32_t quantity = ref_Get_Daily_Bonus[static_cast<size_t>(button_Clicked_Id)].bonus_Quantity;
  Store_Inventroy* store = menu_helpers::store_inventory();
  if (store == nullptr) {
    spdlog::error("{} (Daily_Reward): no store inventory; the {} reward is not granted", object().path(), ItemName);
    return;
  }
  // The cycle calls gold "Coins" and gems "Cash"; the other kinds grant nothing.
  if (ItemName == "Coins")
    store->Set_Total_Gold(quantity);
  else if (ItemName == "Cash")
    store->Set_Total_Gems(quantity);
  else if (ItemName == "Medikit")
    store->Set_Madikit(quantity);
}

// Adds value to the stored position instead of replacing it: 1 steps forward and a negative value
// steps back. A missing entry counts as 0, the first card.
void Daily_Reward::Set_Reward_Item(int32_t value) {
  GamePrefs().set_int(pref_keys::CurrentItem, GamePrefs().get_int(pref_keys::CurrentItem, 0) + value);
}

int32_t Daily_Reward::Get_Reward_Item() const { return GamePrefs().get_int(pref_keys::CurrentItem, 0); }

void Daily_Reward::ButtonClicked(std::string name) { start_routine(butttonClick(std::move(name))); }

// The name is taken by value so that it lives in the coroutine's own frame; a reference could
// dangle by the time the wait ends. An unknown name plays the sound and does nothing more.
hf::Routine Daily_Reward::butttonClick(std::string name) {
  menu_helpers::button_sound();
  co_await hf::wait_seconds(menu_helpers::kButtonActDelay);
  if (name == "Back") {
    menu_helpers::set_active(Daily_Bonus_Dialouge, false);
  } else if (name == "OK") {
    menu_helpers::set_active(Reward_Dialouge, false);
    // Lets on_frame refresh the labels and the countdown again after a successful claim.
    isRewardedDialougeActive = true;
  } else if (name == "Santa") {
    if (!hf::open_url(kSantaLink))
      spdlog::warn("{} (Daily_Reward): the store page could not be opened", object().path());
  }
}
