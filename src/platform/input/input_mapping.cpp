/*
 * Resolves axis and key names by linear, case-blind scans of the constant tables; a key name found
 * in none of the button or trigger tables is then looked up in SDL's scancode table. Nothing here
 * keeps state between calls.
 */
#include "platform/input/input_mapping.h"

#include <string>

namespace hf::input_map {

namespace {
// Changes A to Z only, whatever the locale; other bytes must match exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

int axis_index(std::string_view name) {
  for (int i = 0; i < kAxisCount; ++i)
    if (same_name(kAxes[i].name, name)) return i;
  return -1;
}

// Without an alias the caller's own view comes back, so the result lives no longer than that text.
std::string_view key_for_device_name(std::string_view device_name) {
  for (const KeyAlias& a : kKeyAliases)
    if (same_name(a.device_name, device_name)) return a.key;
  return device_name;
}

bool is_known_key(std::string_view name) {
  if (name.empty()) return false;
  for (const ButtonName& b : kMouseButtons)
    if (same_name(b.key, name)) return true;
  for (const ButtonName& b : kGamepadButtons)
    if (same_name(b.key, name)) return true;
  for (const GamepadAxisBinding& g : kGamepadAxes)
    if (!g.key.empty() && same_name(g.key, name)) return true;
  // SDL's scancode table needs no initialised SDL; it wants a terminated string.
  const std::string terminated(name);
  return SDL_GetScancodeFromName(terminated.c_str()) != SDL_SCANCODE_UNKNOWN;
}

}  // namespace hf::input_map
