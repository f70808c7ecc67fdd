#pragma once
// Where the cross-promotion feature fetches from. Nothing is built in: the addresses come from
// assets/settings/crosspromo.json, and the environment variables HUNTFALL_CROSSPROMO_BASE and
// HUNTFALL_CROSSPROMO_PROBE override them (a test server, a staging host). An empty address
// switches the feature off. assets/settings/README.md documents the file.

#include <filesystem>
#include <string>
#include <string_view>

namespace hf {

inline constexpr const char* kCrossPromoBaseEnv = "HUNTFALL_CROSSPROMO_BASE";
inline constexpr const char* kCrossPromoProbeEnv = "HUNTFALL_CROSSPROMO_PROBE";

struct CrossPromoSettings {
  std::string base_url;   ///< Server root, http or https, no trailing slash needed. Empty = off.
  std::string probe_url;  ///< A page that answers when the device is online. Empty = off.
  /// Both addresses are set: the feature may run.
  bool enabled() const { return !base_url.empty() && !probe_url.empty(); }
};

struct CrossPromoSettingsResult {
  CrossPromoSettings settings;  ///< What to use; both empty when the file was refused.
  std::string error;            ///< Names the file and what was wrong; empty when fine.
};

/// assets/settings/crosspromo.json: $HF_ASSETS/settings, else the source tree's assets.
std::filesystem::path default_crosspromo_settings_file();

/// Reads {"base_url": "...", "probe_url": "..."}. A missing file is not an error (the feature
/// is simply off); a broken one, a field that is not a text, or an address that is not http or
/// https is, and then the feature is off. The environment overrides are applied last and are
/// checked the same way.
CrossPromoSettingsResult load_crosspromo_settings(const std::filesystem::path& file);

/// The settings the game uses: load_crosspromo_settings(default file), errors logged.
CrossPromoSettings crosspromo_settings();

/// True for a link the game may hand to the system: an http, https or market (app store) URL
/// that parses as one. Links from the network pass through here first, so a server cannot make
/// the device open a file, an intent or another app's scheme.
bool is_openable_store_link(std::string_view link);

/// True for an http or https URL that parses.
bool is_web_url(std::string_view url);

}  // namespace hf
