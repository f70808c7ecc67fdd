/*
 * Keeps two process-wide tables by component type: start orders and required field names. Types
 * without an entry read as order 0 and a null list.
 */
#include "platform/core/start_rules.h"

#include <algorithm>
#include <unordered_map>

namespace hf {
namespace {
// Built on first call, so rules can be set during static initialisation in any order.
std::unordered_map<std::type_index, int>& orders() {
  static std::unordered_map<std::type_index, int> m;
  return m;
}
std::unordered_map<std::type_index, std::vector<std::string>>& required() {
  static std::unordered_map<std::type_index, std::vector<std::string>> m;
  return m;
}
}  // namespace

void set_start_order(std::type_index type, int order) { orders()[type] = order; }

int start_order(std::type_index type) {
  const auto& m = orders();
  auto it = m.find(type);
  return it == m.end() ? 0 : it->second;
}

// Naming a field twice keeps one entry, so its absence is reported once.
void require_field(std::type_index type, std::string field) {
  auto& list = required()[type];
  if (std::find(list.begin(), list.end(), field) == list.end()) list.push_back(std::move(field));
}

const std::vector<std::string>* required_fields(std::type_index type) {
  const auto& m = required();
  auto it = m.find(type);
  return it == m.end() ? nullptr : &it->second;
}

}  // namespace hf
