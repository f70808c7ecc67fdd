#pragma once
// The loader on the loading screen: when it first runs it restores normal time and opens the
// scene of the selected mission by name.

#include <string>
#include <vector>

#include "platform/core/engine.h"

class loadingScene : public hf::Component {
 public:
  /// Kept for the loading screen's own use; the loader does not branch on it.
  enum class SceneType : int32_t { none = 0, home = 1, restart = 2, mainUI = 3 };

  std::vector<std::string> ref_sceneList;  ///< Scene names; entry i opens mission i + 1.
  SceneType ref_selectSceneType = SceneType::none;
  // The loading screen's look: set by the scene, no behaviour of their own.
  hf::ObjectRef ref_Loadig_Bar;
  hf::ObjectRef ref_Image;
  hf::ObjectRef BG_Image;
  std::vector<std::string> Bg_Sprites;
  std::string next_Scene;
  bool canLoad = false;
  bool isGamePlay = false;
  hf::ObjectRef ref_Loading_Sync;

  static void reflect(hf::Reflect<loadingScene>& r);

 protected:
  void on_first_run() override;
};

HF_ENUM_NAMES(loadingScene::SceneType, {"none", 0}, {"home", 1}, {"restart", 2}, {"mainUI", 3});
