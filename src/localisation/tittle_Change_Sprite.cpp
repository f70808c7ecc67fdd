/*
 * Looks up the stored language's position with Language_Handler and uses it to index
 * tittle_Sprites, leaving the current picture alone when the image reference is empty or the list
 * is too short.
 */
#include "localisation/tittle_Change_Sprite.h"

#include <spdlog/spdlog.h>

#include "core/pref_keys.h"
#include "localisation/Language_Handler.h"
#include "platform/prefs/prefs.h"

void tittle_Change_Sprite::reflect(hf::Reflect<tittle_Change_Sprite>& r) {
  r.field("Tittle_Image", &tittle_Change_Sprite::Tittle_Image)
      .field("tittle_Sprites", &tittle_Change_Sprite::tittle_Sprites);
}

void tittle_Change_Sprite::on_enabled() {
  const auto index = static_cast<size_t>(Language_Handler::index_of(GamePrefs().get_string(pref_keys::setlanguage)));
  hf::ui::Image* image = Tittle_Image.get();
  if (image == nullptr) return;
  // The cast to size_t turns a negative index into a huge one, so this single test covers both
  // ends of the range.
  if (index >= tittle_Sprites.size()) {
    spdlog::warn("{}: tittle_Change_Sprite has {} sprites, none for language {}", object().path(),
                 tittle_Sprites.size(), index);
    return;
  }
  image->set_sprite(tittle_Sprites[index]);
}
