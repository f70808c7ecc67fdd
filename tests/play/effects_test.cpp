// The small pieces around the HUD: the damage flash, the pain splash, the dialog animator, the
// bomb-defusing loader and the panel button base.

#include <gtest/gtest.h>

#include "play/BaseUI.h"
#include "play/DamageSplash.h"
#include "play/Dialouge_Anims.h"
#include "play/Image_Fader.h"
#include "play/UI_helpingHand.h"
#include "play/play_fixture.h"

namespace hf::test {

using Effects = PlayTest;

// Four hits over three sprites show the wrap back to flash_0. Each hit switches the object on
// again after the fader has switched it off, so the place in the list has to survive being hidden.
TEST_F(Effects, EachFlashTakesTheNextSpriteFadesOutAndHides) {
  SceneObject* flash = engine().create_object("Flash");
  flash->set_active(false);
  auto* image = flash->add_component<ui::Image>();
  auto* fader = flash->add_component<Image_Fader>();
  fader->fade_duration = 0.5f;
  fader->ref_imgs = {"flash_0", "flash_1", "flash_2"};
  std::vector<std::string> shown_sprites;
  for (int hit = 0; hit < 4; ++hit) {
    flash->set_active(true);
    shown_sprites.push_back(image->sprite);
    EXPECT_FLOAT_EQ(image->fade_alpha(), 1.0f) << "hit " << hit << " starts fully visible";
    run(0.25);
    EXPECT_NEAR(image->fade_alpha(), 0.5f, 0.05f);
    // 0.25 + 0.3 = 0.55 s, just past the 0.5 s fade.
    run(0.3);
    EXPECT_FALSE(flash->active_self()) << "hidden once faded";
  }
  EXPECT_EQ(shown_sprites, (std::vector<std::string>{"flash_0", "flash_1", "flash_2", "flash_0"}));
}

// Two clocks are told apart by stopping game time first. In those 1.5 s the fade moves on from 1
// to 0.55, while the 2 s wait before hiding does not advance at all.
TEST_F(Effects, ThePainSplashFadesOnRealTimeAndHidesOnGameTime) {
  SceneObject* splash = engine().create_object("Splash");
  splash->set_active(false);
  auto* a = engine().create_object("A", splash)->add_component<ui::Image>();
  auto* s = splash->add_component<DamageSplash>();
  s->rf_imgs = {Ref<ui::Image>(a), Ref<ui::Image>()};  // an unset entry is skipped
  splash->set_active(true);
  engine().set_time_scale(0.0f);
  run(1.5);
  EXPECT_NEAR(a->fade_alpha(), 1.0f - 0.9f * 0.5f, 0.02f) << "half of the way to 0.1 in 1.5 of 3 s";
  EXPECT_TRUE(splash->active_self()) << "its 2 s run on game time";
  engine().set_time_scale(1.0f);
  // Game time has now run 2.05 s, past the 2 s wait, and real time 3.55 s, past the 3 s fade, so
  // both have ended.
  run(2.05);
  EXPECT_FALSE(splash->active_self());
  EXPECT_NEAR(a->fade_alpha(), 0.1f, 1e-4);
}

// The state names compare exactly, capitals included. The names complete and none have no slide of
// their own, so the animator must stay in Idle both ways.
struct DialogCase {
  Dialouge_Anims::dialouge_name name;
  const char* in;   ///< State after play_Anim; "Idle" when it plays nothing.
  const char* out;  ///< State after play_reverse_Anim.
};

TEST_F(Effects, DialogsSlideInAndOutByName) {
  for (DialogCase c : {DialogCase{Dialouge_Anims::dialouge_name::pause, "Pause", "Pauser"},
                       DialogCase{Dialouge_Anims::dialouge_name::setting, "setting", "settingr"},
                       DialogCase{Dialouge_Anims::dialouge_name::exit, "exit", "exitr"},
                       DialogCase{Dialouge_Anims::dialouge_name::complete, "Idle", "Idle"},
                       DialogCase{Dialouge_Anims::dialouge_name::none, "Idle", "Idle"}}) {
    SCOPED_TRACE(c.in);
    SceneObject* o = engine().create_object("Dialog");
    o->set_active(false);
    auto* animator = o->add_component<Animator>();
    // Every animator gets all seven states, so a dialog that picked the wrong slide would show up
    // as a wrong state name.
    for (const char* s : {"Idle", "Pause", "Pauser", "setting", "settingr", "exit", "exitr"})
      animator->states.push_back(AnimatorState{s, 1.0f, true, "", 1.0f, {}});
    animator->default_state = "Idle";
    auto* dialog = o->add_component<Dialouge_Anims>();
    dialog->ref_dialouge_name = c.name;
    o->set_active(true);
    // The slide starts 0.3 s after the dialog is shown: at 0.25 s it is still Idle, at 0.35 s it
    // plays.
    run(0.25);
    EXPECT_EQ(hub().ref_Dialouge_Anim.get(), dialog) << "the last dialog to run is the hub's";
    EXPECT_FLOAT_EQ(animator->speed, 2.0f);
    EXPECT_EQ(animator->current_state(), "Idle") << "0.3 s after it was shown";
    run(0.1);
    EXPECT_EQ(animator->current_state(), c.in);
    dialog->play_reverse_Anim();
    EXPECT_EQ(animator->current_state(), c.out);
    engine().destroy(o);
  }
}

TEST_F(Effects, TheBombLoaderFillsPerFrameShowsPercentAndResetsWhenFull) {
  SceneObject* hand = engine().create_object("Hand");
  SceneObject* panel = engine().create_object("LoaderPanel");
  panel->set_active(false);
  auto* loader = engine().create_object("Loader", panel)->add_component<ui::Image>();
  loader->set_fill_amount(0.0f);
  auto* label = engine().create_object("Label")->add_component<ui::Text>();
  auto* h = hand->add_component<UI_helpingHand>();
  // 0.125 is exact in binary, so eight frames add up to exactly 1. Four frames reach the 50 %
  // checked below and four more fill the loader.
  h->loading_value = 0.125f;
  h->helping_Loader = Ref<ui::Image>(loader);
  h->ref_healing = Ref<ui::Text>(label);
  frames(1);
  EXPECT_EQ(hub().ref_UIHelpingHand.get(), h);
  // The helper sits outside the hidden panel and keeps running, so the loader stays empty because
  // the panel is hidden and not because nothing is stepped.
  frames(3);
  EXPECT_FLOAT_EQ(loader->fill_amount(), 0.0f) << "nothing fills while the panel is hidden";

  h->show_helpingLoader();
  EXPECT_TRUE(panel->active_self());
  std::vector<std::string> texts;
  for (int i = 0; i < 4; ++i) {
    frames(1);
    texts.push_back(label->text);
  }
  // 12.5 and 37.5 round to the even neighbour.
  EXPECT_EQ(texts, (std::vector<std::string>{"Bomb Defusing : 12 %", "Bomb Defusing : 25 %", "Bomb Defusing : 38 %",
                                             "Bomb Defusing : 50 %"}));
  frames(4);
  EXPECT_FALSE(panel->active_self()) << "full: reset and hidden";
  EXPECT_FLOAT_EQ(loader->fill_amount(), 0.0f);
  // The reset empties the loader but leaves the last text standing in the label.
  EXPECT_EQ(label->text, "Bomb Defusing : 100 %");
}

TEST_F(Effects, PanelButtonBaseOnlyClicks) {
  load("PlaySound");
  auto* pause = engine().create_object("PausePanel")->add_component<PausePanel>();
  auto* over = engine().create_object("GameOver")->add_component<GameOverPanel>();
  frames(1);
  // With game time stopped, the waits behind the clicks can end only if they run on real time.
  engine().set_time_scale(0.0f);
  ASSERT_TRUE(pause->call_method("ButtonClicked", std::string("Home"))) << "inherited from the base";
  over->ButtonClicked("Restart");
  run(0.2);
  EXPECT_EQ(count_of(one_shots(), "button_click"), 2);
  // The one load is the PlaySound scene from the top of the test, so neither Home nor Restart
  // loaded anything through the base.
  EXPECT_EQ(events("scene_loaded").size(), 1u);
  EXPECT_EQ(engine().pending_calls(), 0u);
  EXPECT_EQ(engine().running_routines(), 0u) << "both waits ended on real time";
}

}  // namespace hf::test
