#pragma once
// The game-wide theme object: the font and background lists labels index into, and the
// language-change broadcast every enabled localised label listens to (an hf::Signal). The
// first theme created survives scene loads; a later copy destroys its own object.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/signal.h"

class UI_Theme : public hf::Component {
 public:
  using Refresh = std::function<void()>;
  using SubscriptionId = hf::SignalId;  ///< 0 is never handed out.

  std::vector<std::string> ref_Text_Font;  ///< Font family names ("Noto Sans", ...).
  std::vector<std::string> ref_bg_Sprite;  ///< Background sprite names.

  static inline hf::Ref<UI_Theme> instance;

  /// Adds a refresh to the language-change broadcast; returns what unsubscribe takes.
  static SubscriptionId subscribe(Refresh refresh);
  /// Removes it; unknown or already removed ids are ignored. Safe from inside a refresh.
  static void unsubscribe(SubscriptionId id);
  /// Calls every subscribed refresh once, in subscription order. Refreshes subscribed while it
  /// runs wait for the next broadcast; ones unsubscribed while it runs are skipped.
  static void ref_updateAllText();
  static size_t subscriber_count();

  /// The font at `font_ID`; empty (and a warning) when out of range.
  std::string get_Font(int32_t font_ID) const;
  /// The background at `BG_ID`; empty (and a warning) when out of range.
  std::string get_BG(int32_t BG_ID) const;

  static void reflect(hf::Reflect<UI_Theme>& r);

 protected:
  void on_created() override;
};

/// The same two lists and lookups as UI_Theme, for a screen that needs them locally; it
/// registers nowhere.
class Template_Settings : public hf::Component {
 public:
  std::vector<std::string> ref_Text_Font;  ///< Font family names.
  std::vector<std::string> ref_bg_Sprite;  ///< Background sprite names.

  std::string get_Font(int32_t font_ID) const;
  std::string get_BG(int32_t BG_ID) const;

  static void reflect(hf::Reflect<Template_Settings>& r);
};
