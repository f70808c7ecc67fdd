#include "levels/loadingScene.h"

#include <spdlog/spdlog.h>

#include "core/Game_Controller.h"

void loadingScene::reflect(hf::Reflect<loadingScene>& r) {
  r.field("ref_sceneList", &loadingScene::ref_sceneList)
      .field("ref_selectSceneType", &loadingScene::ref_selectSceneType)
      .field("ref_Loadig_Bar", &loadingScene::ref_Loadig_Bar)
      .field("ref_Image", &loadingScene::ref_Image)
      .field("BG_Image", &loadingScene::BG_Image)
      .field("Bg_Sprites", &loadingScene::Bg_Sprites)
      .field("next_Scene", &loadingScene::next_Scene)
      .field("canLoad", &loadingScene::canLoad)
      .field("isGamePlay", &loadingScene::isGamePlay)
      .field("ref_Loading_Sync", &loadingScene::ref_Loading_Sync);
}

void loadingScene::on_first_run() {
  engine().set_time_scale(1.0f);
  const int32_t mission = Game_Controller::Instance().selected_Mission;
  // A mission number with no scene name would index past the list; stay on the loading screen
  // and say so rather than read out of bounds.
  if (mission < 1 || mission > static_cast<int32_t>(ref_sceneList.size())) {
    spdlog::error("{}: mission {} has no scene in ref_sceneList ({} names)", object().path(), mission,
                  ref_sceneList.size());
    return;
  }
  engine().load_scene(ref_sceneList[mission - 1]);
}
