// The daily reward against a clock the test sets (tests/data/scenes/MenuDaily.json: eight
// days, one of each item type, each locking for 24 h).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "menus/Daily_Reward.h"
#include "menus/menu_fixture.h"
#include "platform/anim/animator.h"

namespace hf::test {
namespace {

// Gives times in one fixed month, so a test spells out just what matters to it. The fields must
// form a real date and time, as the result of from_fields() is dereferenced straight away.
LocalDateTime at_time(int day, int hour, int minute, int second, int ms = 0) {
  return *LocalDateTime::from_fields(2026, 3, day, hour, minute, second, ms);
}

// Drives the reward panel of the small test scene by calling Daily_Reward directly, so a claim can
// be tried even on an entry whose button is not interactable. Entries count from 0 here.
class DailyReward : public MenuTest {
 protected:
  void start() { load("MenuDaily"); }
  Daily_Reward& daily() { return *get<Daily_Reward>("Daily"); }
  void claim(int entry, int hours = 24) {
    // ButtonId() tells which entry is meant and StartCounter() then makes the claim and sets the
    // lock, so the order matters.
    daily().ButtonId(entry);
    daily().StartCounter(hours);
  }
  // Closes the reward dialogue. Until this has been called after a claim, the countdown is held
  // back and its text stays empty.
  void ok() {
    daily().ButtonClicked("OK");
    settle();
  }
  // Builds the path of an entry or of a part of it: day(3) is "Panel/Day3", day(3, "Label") is
  // "Panel/Day3/Label".
  std::string day(int i, const char* part = "") { return "Panel/Day" + std::to_string(i) + (*part ? "/" : "") + part; }
  bool interactable(int i) { return get<ui::Button>(day(i))->interactable; }
  std::string sprite(int i) { return get<ui::Image>(day(i))->sprite; }
  // Asks whether the text component is enabled, which is separate from shown(): headings and timer
  // are switched as components, not as objects.
  bool enabled(const char* path) { return get<ui::Text>(path)->enabled(); }
  bool daily_button_up() { return shown("MainButton"); }
  std::vector<int> interactable_entries() {
    std::vector<int> out;
    for (int i = 0; i < 8; ++i)
      if (interactable(i)) out.push_back(i);
    return out;
  }
};

TEST_F(DailyReward, OnTheFirstStartTheFirstEntryCanBeClaimedAtOnce) {
  start();
  frames(1);
  EXPECT_TRUE(daily().canClaimReward);
  EXPECT_TRUE(daily_button_up());
  EXPECT_TRUE(get<ui::Button>("MainButton")->interactable);
  EXPECT_TRUE(get<Animator>("MainButton")->enabled());
  // Without a stored CurrentItem the cycle stands at entry 0. Labels count from 1, so entry 0
  // reads "Day 1".
  EXPECT_THAT(interactable_entries(), ::testing::ElementsAre(0));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(sprite(i), "normal_" + std::to_string(i));
    EXPECT_EQ(text(day(i, "Label")), "Day " + std::to_string(i + 1));
  }
  EXPECT_TRUE(enabled("Panel/Claim"));
  EXPECT_FALSE(enabled("Panel/Remaining"));
  EXPECT_FALSE(enabled("Panel/Timer"));
  EXPECT_FALSE(shown("Reward"));
}

TEST_F(DailyReward, AClaimLocksUntilTheSameWholeSecondAfterItsHours) {
  // The 400 ms are there to show the rounding: the lock is stored as 10:00:00.000 on the next day,
  // with the fraction cut off.
  clock().set(at_time(14, 10, 0, 0, 400));
  start();
  claim(0);
  EXPECT_EQ(prefs().get_string("FutureDate"), "2026-03-15T10:00:00.000");
  EXPECT_EQ(prefs().get_int("CurrentItem", -1), 1);
  EXPECT_EQ(gold(), 100);
  EXPECT_TRUE(shown("Reward"));
  EXPECT_TRUE(enabled("Reward/CongratsHeading"));
  EXPECT_FALSE(enabled("Reward/FailedHeading"));
  frames(1);
  EXPECT_FALSE(daily_button_up());
  EXPECT_EQ(text("Panel/Timer"), "") << "the countdown waits for the reward dialogue's OK";
  ok();
  // 23 h 59 min 59.6 s remain, since the stored end has lost the 400 ms, and the part of a second
  // is not shown.
  EXPECT_EQ(text("Panel/Timer"), "23:59:59");
  EXPECT_TRUE(enabled("Panel/Timer"));
  EXPECT_FALSE(enabled("Panel/Claim"));
  struct Tick {
    LocalDateTime now;
    const char* shows;
  };
  // From 6:56:51 to 10:00:00 are 3 h 3 min 9 s, shown without leading zeros. With 1 ms left the
  // text is already 0:0:0, and even at the exact end the lock still holds.
  for (const Tick& t : {Tick{at_time(15, 6, 56, 51), "3:3:9"}, Tick{at_time(15, 9, 59, 59, 999), "0:0:0"},
                        Tick{at_time(15, 10, 0, 0), "0:0:0"}}) {
    clock().set(t.now);
    frames(1);
    EXPECT_EQ(text("Panel/Timer"), t.shows);
    EXPECT_FALSE(daily_button_up()) << "still locked at " << t.now.to_storage_text();
  }
  // The first millisecond past the end unlocks, so the time must be later than the stored date,
  // not equal to it.
  clock().set(at_time(15, 10, 0, 0, 1));
  frames(1);
  EXPECT_TRUE(daily_button_up());
  EXPECT_THAT(interactable_entries(), ::testing::ElementsAre(1));
}

TEST_F(DailyReward, ACountdownOfMoreThanADayShowsItsWholeHours) {
  start();
  claim(0, 48);
  ok();
  clock().advance_seconds(3600);
  frames(1);
  // Hiding the day would show 23:0:0 and send the player back a day too early.
  EXPECT_EQ(text("Panel/Timer"), "47:0:0");
}

// Loading the scene again stands for a restart: the lock has to come back from the FutureDate
// preference. The test's clock has not moved since the claim, so the full 24 hours are left.
TEST_F(DailyReward, TheLockSurvivesARestartAndAnUnreadableDateUnlocks) {
  start();
  claim(0);
  ok();
  load("MenuDaily");
  frames(1);
  EXPECT_FALSE(daily_button_up());
  EXPECT_EQ(text("Panel/Timer"), "24:0:0");
  // A day-first date is not in the storage form, such as 2026-03-15T10:00:00.000. It counts as no
  // lock, so a damaged preference cannot shut the player out for good.
  prefs().set_string("FutureDate", "15/03/2026 10:00");
  load("MenuDaily");
  frames(1);
  EXPECT_TRUE(daily_button_up());
}

// CurrentItem is the next entry to claim. With 3 stored, entries 0 to 2 are claimed, 3 is open,
// and the dialogue's picture is that of entry 3 - 1 = 2.
TEST_F(DailyReward, ClaimedEntriesShowTheirClaimedPictureAndTheRewardTheLastOne) {
  prefs().set_int("CurrentItem", 3);
  start();
  EXPECT_THAT(interactable_entries(), ::testing::ElementsAre(3));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sprite(i), (i < 3 ? "claimed_" : "normal_") + std::to_string(i));
  EXPECT_EQ(get<ui::Image>("Reward/Picture")->sprite, "reward_2");
}

// Entry 7 is the last of eight, so claiming it wraps CurrentItem to 0 and gives all entries their
// normal picture again.
TEST_F(DailyReward, AfterTheLastEntryTheCycleStartsOver) {
  prefs().set_int("CurrentItem", 7);
  start();
  claim(7);
  EXPECT_EQ(prefs().get_int("CurrentItem", -1), 0);
  EXPECT_THAT(interactable_entries(), ::testing::ElementsAre(0));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sprite(i), "normal_" + std::to_string(i));
  EXPECT_EQ(get<ui::Image>("Reward/Picture")->sprite, "reward_6") << "left as the start showed it";
}

TEST_F(DailyReward, ASecondTapBeforeTheLockShowsIsRefused) {
  start();
  claim(0);
  // Entry 1 would pay 5 gems, so a Gems count still at 0 shows that the refusal came before any
  // payment.
  claim(1);  // the next entry is interactable now, and the reward dialogue holds the countdown
  EXPECT_EQ(prefs().get_int("CurrentItem", -1), 1);
  EXPECT_EQ(prefs().get_int("Gems", 0), 0);
  EXPECT_TRUE(enabled("Reward/FailedHeading"));
}

// The same refusal once the dialogue is closed and the countdown runs. Neither the end of the lock
// nor the cycle may move, or tapping too early would cost the player time or an entry.
TEST_F(DailyReward, AClaimWhileLockedChangesNothingAndSaysSo) {
  start();
  claim(0);
  ok();
  const std::string until = prefs().get_string("FutureDate");
  const int clicks_before = clicks();
  claim(1);
  EXPECT_EQ(prefs().get_string("FutureDate"), until);
  EXPECT_EQ(prefs().get_int("CurrentItem", -1), 1);
  EXPECT_EQ(prefs().get_int("Gems", 0), 0);
  EXPECT_EQ(gold(), 100);
  EXPECT_TRUE(shown("Reward"));
  EXPECT_TRUE(enabled("Reward/FailedHeading"));
  EXPECT_TRUE(enabled("Reward/FailedText"));
  EXPECT_FALSE(enabled("Reward/CongratsHeading"));
  EXPECT_FALSE(get<ui::Image>("Reward/Picture")->enabled());
  // A refused claim still counts as a click, so the player gets a response to the tap.
  EXPECT_EQ(clicks(), clicks_before + 1);
}

// One entry of the test scene and what claiming it should add; item serves as the name of the test
// case.
struct GrantCase {
  const char* item;
  int entry;
  int gold, gems, kits;  ///< Expected change.
};

class DailyGrant : public DailyReward, public ::testing::WithParamInterface<GrantCase> {};

// Claims each entry from a fresh start. CurrentItem becomes 1 whichever entry is claimed, so it
// advances from its own value and not from the entry's index.
TEST_P(DailyGrant, EachItemTypeGrantsItsOwnKind) {
  const GrantCase c = GetParam();
  start();
  // Medikits are compared with the count after the start, so kits the player may already hold do
  // not disturb the result.
  const int kits_before = prefs().get_int("Madikit", 0);
  claim(c.entry);
  EXPECT_EQ(gold(), c.gold);
  EXPECT_EQ(prefs().get_int("Gems", 0), c.gems);
  EXPECT_EQ(prefs().get_int("Madikit", 0) - kits_before, c.kits);
  EXPECT_EQ(prefs().get_int("CurrentItem", -1), 1) << "every kind moves the cycle on";
  EXPECT_TRUE(enabled("Reward/CongratsHeading"));
  const Daily_Reward::Get_Daily_Bonus& entry = daily().ref_Get_Daily_Bonus[static_cast<size_t>(c.entry)];
  // Both sides are truth values: a caption exists, and the expected payment is above zero. Cash
  // with its 5 gems needs a caption, while an entry that pays nothing must have none.
  EXPECT_EQ(Daily_Reward::reward_caption(entry.selected_Item, entry.bonus_Quantity) != nullptr,
            c.gold + c.gems + c.kits > 0)
      << "a card names a reward exactly when the claim pays one";
}

INSTANTIATE_TEST_SUITE_P(Menus, DailyGrant,
                         ::testing::Values(GrantCase{"Coins", 0, 100, 0, 0}, GrantCase{"Cash", 1, 0, 5, 0},
                                           GrantCase{"Medikit", 2, 0, 0, 2}, GrantCase{"Gems", 3, 0, 0, 0},
                                           GrantCase{"None", 4, 0, 0, 0}, GrantCase{"Armors", 5, 0, 0, 0},
                                           GrantCase{"Missiles", 6, 0, 0, 0}, GrantCase{"AirStrikes", 7, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.item); });


// The shipped panel: each card says what it gives in the player's language, and only the card
// that can be claimed now carries a Claim button, which claims it.
class DailyCards : public MenuTest {
 protected:
  // Cards are numbered from 1 in this panel, unlike the entries of the DailyReward fixture.
  std::string card(int day, const char* part) {
    return "MenuCanvas/DailyPanel/Box/Day" + std::to_string(day) + "/" + part;
  }
  std::vector<int> claim_shown() {
    std::vector<int> out;
    for (int d = 1; d <= 7; ++d)
      if (shown(card(d, "Claim"))) out.push_back(d);
    return out;
  }
};

// Goes through the real menu by taps, in French, from the open card to the claim, the lock and the
// next day's card.
TEST_F(DailyCards, EachCardNamesItsRewardAndOnlyTheClaimableOneOffersClaim) {
  prefs().set_string("setlanguage", "French");
  open_menu();
  tap("MenuCanvas/MainMenu/Daily_Reward");
  const struct {
    const char* key;
    // The key depends on the quantity as well as the kind: one medikit uses
    // key_reward_medikit_one, two use key_reward_medikit_other.
    const char* amount;
  } cards[] = {{"key_reward_coins_other", "100"}, {"key_reward_coins_other", "200"}, {"key_reward_medikit_one", "1"},
               {"key_reward_gems_other", "5"},    {"key_reward_coins_other", "500"}, {"key_reward_medikit_other", "2"},
               {"key_reward_coins_other", "1000"}};
  for (int d = 1; d <= 7; ++d)
    EXPECT_EQ(text(card(d, "Reward")), table_text("fr-FR", cards[d - 1].key, cards[d - 1].amount)) << "day " << d;
  EXPECT_THAT(claim_shown(), ::testing::ElementsAre(1));
  EXPECT_EQ(text(card(1, "Claim/Caption")), table_text("fr-FR", "key_claim"));

  tap(card(1, "Claim"));
  EXPECT_EQ(gold(), 100);
  EXPECT_TRUE(shown("MenuCanvas/RewardDialog"));
  EXPECT_THAT(claim_shown(), ::testing::IsEmpty()) << "claimed: nothing to claim until tomorrow";
  tap("MenuCanvas/RewardDialog/Box/OK");
  EXPECT_THAT(claim_shown(), ::testing::IsEmpty());
  // One second more than the 24 hours, because the lock still holds at the exact moment it ends.
  clock().advance_seconds(24 * 3600 + 1);
  frames(1);
  EXPECT_THAT(claim_shown(), ::testing::ElementsAre(2));
}

}  // namespace
}  // namespace hf::test
