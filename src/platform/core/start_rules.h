#pragma once
// Rules a component type adds to the scene loader, set when the types are registered:
//
// - Start order (lower first, default 0): a loaded scene's root objects are activated by the
//   lowest start order of their own components, and the first runs of one frame run by their
//   type's, so a component that others read as they start is ready whatever order the scene
//   file lists the objects in. Equal orders keep the order of creation.
// - Required fields: a reference the component cannot work without. A scene or template that
//   leaves it out or null is refused whole, the message naming the object and the field.

#include <string>
#include <typeindex>
#include <vector>

namespace hf {

void set_start_order(std::type_index type, int order);
int start_order(std::type_index type);

void require_field(std::type_index type, std::string field);
/// The required fields of `type`, or null when it has none.
const std::vector<std::string>* required_fields(std::type_index type);

}  // namespace hf
