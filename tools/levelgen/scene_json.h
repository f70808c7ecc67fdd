#pragma once
// Small builders for scene data (objects, components, widgets, button bindings) and the writer
// that lays the result out for review: objects and records one key a line, number lists on
// as few lines as fit, so a regenerated mission shows up in a diff as the values that changed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace levelgen {

using J = nlohmann::ordered_json;

/// A scene object with a name and nothing else.
J object(std::string_view name);
/// Adds a component with its fields; returns the object for chaining.
J& component(J& obj, std::string_view type, J fields = J::object());
J& child(J& parent, J kid);
J& at(J& obj, glm::vec3 position);
/// Euler angles in degrees (x pitch down, y yaw right, z roll), as scenes store them.
J& turned(J& obj, glm::vec3 degrees);
J& inactive(J& obj);

J vec(glm::vec2 v);
J vec(glm::vec3 v);
/// A display colour "#RRGGBB" (alpha 1) or [r, g, b, a] when `alpha` is below 1.
J colour(uint32_t rgb, float alpha = 1.0f);

/// Rounds to centimetres, so positions stay short in the files.
float cm(float v);

/// UIRect fields: anchor (0,0) is the parent's top-left, y grows down.
J rect(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size);
/// A rect stretched over its parent with a margin on every side.
J stretch(float margin = 0.0f);
/// A widget object: name and rect.
J widget(std::string_view name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size);
/// One button binding: call `method` of `type` on the object at `target`.
J call(std::string_view target, std::string_view type, std::string_view method);
J call(std::string_view target, std::string_view type, std::string_view method, J arg);
/// A label child filling its parent.
J label(std::string_view name, std::string_view text, float size, uint32_t rgb = 0xFFFFFF,
        std::string_view align = "center");

/// Writes `j` with two-space indents, short number lists inline.
std::string pretty(const J& j);

}  // namespace levelgen
