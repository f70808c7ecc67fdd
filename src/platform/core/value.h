#pragma once
// The one argument a named method, a message or a button binding carries.

#include <cstdint>
#include <string>
#include <variant>

namespace hf {

using Value = std::variant<std::monostate, bool, int32_t, float, std::string>;

/// Readable form for logs and traces.
std::string value_to_text(const Value& v);

}  // namespace hf
