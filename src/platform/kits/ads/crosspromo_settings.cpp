/*
 * Reads two web addresses from a JSON file, lets environment variables replace them, and decides
 * which URLs are acceptable. The address check and the store-link check share one libcurl parse
 * that yields a lowercased scheme, which is then looked up in a short list. Loading fills a
 * scratch copy and hands it over only after each value has passed, so the first error returns
 * empty settings plus a message.
 */
#include "platform/kits/ads/crosspromo_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "platform/net/curl_library.h"

namespace hf {
namespace {

// Links from the network may open a browser or the store app and nothing else.
constexpr std::array<std::string_view, 3> kOpenableSchemes{"http", "https", "market"};
constexpr std::array<std::string_view, 2> kWebSchemes{"http", "https"};

// The scheme of a URL that curl's parser accepts as a whole, lowercased; empty when the text
// is not a URL at all (spaces, control characters, no scheme).
std::string parsed_scheme(std::string_view url) {
  if (url.empty()) return {};
  const CurlLibrary& curl = curl_library();
  // Without libcurl nothing can be checked, so nothing is let through.
  if (!curl.error().empty()) return {};
  // The handle is released through curl's own cleanup on each return path below.
  std::unique_ptr<CURLU, decltype(curl.url_cleanup)> handle(curl.url(), curl.url_cleanup);
  if (!handle) return {};
  const std::string text(url);
  // Without CURLU_NON_SUPPORT_SCHEME curl refuses schemes it cannot transfer, and "market" links
  // would fail here before the scheme list is consulted.
  if (curl.url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return {};
  char* scheme = nullptr;
  if (curl.url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr) return {};
  std::string out(scheme);
  // curl allocated this string, so curl's free must release it, and only after the copy above is
  // made.
  curl.free(scheme);
  // The unsigned char parameter matters: std::tolower is undefined for negative values.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

template <size_t N>
bool scheme_in(std::string_view url, const std::array<std::string_view, N>& schemes) {
  const std::string scheme = parsed_scheme(url);
  return !scheme.empty() && std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

// A variable that is set but empty counts as unset, so the environment can replace an address from
// the file but cannot blank it.
const char* env_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Checks one address: empty is "off", anything else must be a web URL.
bool check_address(const std::string& value, const std::string& where, std::string& error) {
  if (value.empty() || is_web_url(value)) return true;
  error = fmt::format("{}: \"{}\" is not an http or https address", where, value);
  return false;
}

}  // namespace

bool is_openable_store_link(std::string_view link) { return scheme_in(link, kOpenableSchemes); }

bool is_web_url(std::string_view url) { return scheme_in(url, kWebSchemes); }

std::filesystem::path default_crosspromo_settings_file() {
  if (const char* assets = env_value("HF_ASSETS")) return std::filesystem::path(assets) / "settings" / "crosspromo.json";
  return std::filesystem::path(HF_KIT_DEFAULT_ASSETS) / "settings" / "crosspromo.json";
}

CrossPromoSettingsResult load_crosspromo_settings(const std::filesystem::path& file) {
  CrossPromoSettingsResult result;
  CrossPromoSettings from_file;
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened skips this block, and the environment alone may still supply both
  // addresses.
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions off, malformed text comes back as a discarded value, which the next check
    // turns into an error.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    const std::string where = file.string();
    if (j.is_discarded() || !j.is_object()) {
      result.error = fmt::format("{}: expected a JSON object with \"base_url\" and \"probe_url\"", where);
      return result;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      // Picks the field the key writes to; a null slot marks an unknown key, so a misspelt name is
      // reported instead of silently leaving an address empty.
      std::string* slot = it.key() == "base_url" ? &from_file.base_url
                          : it.key() == "probe_url" ? &from_file.probe_url
                                                    : nullptr;
      if (slot == nullptr) {
        result.error = fmt::format("{}: unknown key \"{}\" (known: \"base_url\", \"probe_url\")", where, it.key());
        return result;
      }
      if (!it.value().is_string()) {
        result.error = fmt::format("{}: \"{}\" must be a text, found {}", where, it.key(), it.value().type_name());
        return result;
      }
      *slot = it.value().get<std::string>();
      if (!check_address(*slot, where + ": \"" + it.key() + "\"", result.error)) return result;
    }
  }
  // Overrides run after the file has passed its checks, so a bad address in the file is still an
  // error even when a variable would have replaced it.
  if (const char* base = env_value(kCrossPromoBaseEnv)) {
    from_file.base_url = base;
    if (!check_address(from_file.base_url, kCrossPromoBaseEnv, result.error)) return result;
  }
  if (const char* probe = env_value(kCrossPromoProbeEnv)) {
    from_file.probe_url = probe;
    if (!check_address(from_file.probe_url, kCrossPromoProbeEnv, result.error)) return result;
  }
  // The result's settings are written only here, which keeps them empty on the error returns
  // above.
  result.settings = std::move(from_file);
  return result;
}

CrossPromoSettings crosspromo_settings() {
  // Nothing is cached: each call reads the file and the environment again, and logs again on
  // error.
  CrossPromoSettingsResult loaded = load_crosspromo_settings(default_crosspromo_settings_file());
  if (!loaded.error.empty()) spdlog::error("cross-promotion is off: {}", loaded.error);
  return loaded.settings;
}

}  // namespace hf
