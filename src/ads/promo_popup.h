#pragma once
// The cross-promotion popup of the main menu. WebTextFileChecker tells it ("ref_OpenPoPUP")
// once the promoted game's picture is in its image, and only then does it show: with no
// server, offline, or without a picture, the player never sees it. Its buttons open the
// promoted link (WebTextFileChecker.OpenRealLink) and close it.

#include "platform/core/engine.h"

class PromoPopup : public hf::Component {
 public:
  hf::ObjectRef panel;  ///< The popup itself: the picture, its open button and a close button.

  /// The picture is ready: shows the panel.
  void ref_OpenPoPUP();
  /// Hides the panel (its close button, and after the link was opened).
  void Close();

  static void reflect(hf::Reflect<PromoPopup>& r);
};
