/*
 * Switches between the menu's panels, keeps the history that Back walks through, and poses the
 * camera for the screen shown. Requests arrive through the ActionHandler signal, connected while
 * this component is enabled, or by direct calls. setScreen adds the screen being left to the
 * history and BackPressed takes the last one off; both set screen_NO before updating the camera,
 * which depends on it.
 */
#include "menus/UIScreens.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"
#include "menus/menu_helpers.h"

void UIScreens::reflect(hf::Reflect<UIScreens>& r) {
  r.field("ref_cams", &UIScreens::ref_cams)
      .field("ref_anim", &UIScreens::ref_anim)
      .field("ref_screens", &UIScreens::ref_screens)
      .field("current_Screen", &UIScreens::current_Screen)
      .method("setScreen", &UIScreens::setScreen)
      .method("BackPressed", &UIScreens::BackPressed)
      .method("set_cameraSettings", &UIScreens::set_cameraSettings);
}

void UIScreens::on_enabled() {
  if (subscription_ != 0) return;
  // The callback holds a Ref and tests it on each signal instead of keeping a bare pointer to this
  // component.
  hf::Ref<UIScreens> self(this);
  subscription_ = ActionHandler::ref_UIScreens.connect([self](int32_t n) {
    if (UIScreens* screens = self.get()) screens->setScreen(n);
  });
}

void UIScreens::on_disabled() {
  ActionHandler::ref_UIScreens.disconnect(subscription_);
  subscription_ = 0;
}

void UIScreens::on_first_run() {
  screenList.clear();
  Game_Controller::Instance().ref_UIScreens = hf::Ref<UIScreens>(this);
  // The home lens has to be recorded before a close-up screen overwrites it, or the close-up's
  // field of view would later be restored as home.
  if (!ref_cams.empty())
    if (const hf::scene::Camera* cam = ref_cams.front().get()) home_field_of_view_ = cam->fov;
}

hf::SceneObject* UIScreens::screen(int32_t index) const {
  // Negative values are rejected before the cast to size_t, which would turn them into huge
  // indexes. Null therefore means either out of range or an empty reference.
  if (index < 0 || index >= static_cast<int32_t>(ref_screens.size())) return nullptr;
  return ref_screens[static_cast<size_t>(index)].get();
}

void UIScreens::setScreen(int32_t screenIndex) {
  // Checked before any state changes, so a bad index leaves the panel, the history and the camera
  // alone.
  if (screen(screenIndex) == nullptr) {
    spdlog::error("{} (UIScreens): screen {} has no panel in ref_screens ({} entries); staying on screen {}",
                  object().path(), screenIndex, ref_screens.size(), current_Screen);
    return;
  }
  screen_NO = screenIndex;
  set_cameraSettings();
  prev_Screen = current_Screen;
  current_Screen = screenIndex;
  // Hidden before the new panel is shown: when the current screen is requested again both are the
  // same panel, and the reverse order would leave it hidden.
  if (hf::SceneObject* left = screen(prev_Screen)) left->set_active(false);
  screen(current_Screen)->set_active(true);
  // Going 0, 2, 3 builds the history 0, 2; Back then shows 2 and after that 0. A screen already
  // listed is not added again.
  if (prev_Screen != screenIndex && std::find(screenList.begin(), screenList.end(), prev_Screen) == screenList.end())
    screenList.push_back(prev_Screen);
  HF_TRACE("screen_shown", {{"screen", current_Screen}, {"from", prev_Screen}});
}

void UIScreens::BackPressed() {
  // The menu flow never presses Back with nothing behind it (the main menu's back key opens the
  // exit dialogue instead); if something does, there is nowhere to go back to.
  if (screenList.empty()) {
    spdlog::debug("{} (UIScreens): Back on screen {} with an empty history", object().path(), current_Screen);
    return;
  }
  const int32_t target = screenList.back();
  if (screen(target) == nullptr) {
    spdlog::error("{} (UIScreens): the history names screen {}, which has no panel", object().path(), target);
    // Dropping the unusable entry lets the next Back press try the one before it.
    screenList.pop_back();
    return;
  }
  prev_Screen = current_Screen;
  if (hf::SceneObject* left = screen(current_Screen)) left->set_active(false);
  current_Screen = target;
  screen(current_Screen)->set_active(true);
  // setScreen adds no duplicates, so the match found is the last entry. The screen just left is
  // not recorded, so Back does not lead forward again.
  screenList.erase(std::find(screenList.begin(), screenList.end(), current_Screen));
  screen_NO = current_Screen;
  set_cameraSettings();
  HF_TRACE("screen_shown", {{"screen", current_Screen}, {"from", prev_Screen}, {"back", true}});
}

void UIScreens::set_cameraSettings() {
  hf::Animator* anim = ref_anim.get();
  hf::scene::Camera* cam = ref_cams.empty() ? nullptr : ref_cams.front().get();
  // Tests screen_NO, not current_Screen, which setScreen has not updated yet when it calls this.
  if (screen_NO < kFirstCloseUpScreen) {
    if (anim != nullptr) anim->play(kHomePoseState);
    // Our animator states carry no lens, so the home pose's field of view is put back here.
    if (cam != nullptr && home_field_of_view_ > 0.0f) cam->fov = home_field_of_view_;
    return;
  }
  if (anim != nullptr) anim->play(kCloseUpPoseState);
  if (cam != nullptr) cam->fov = kCloseUpFieldOfView;
}
