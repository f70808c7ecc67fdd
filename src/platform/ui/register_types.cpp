/*
 * Binds the widget classes to the names that scenes and templates use for them.
 */
#include "platform/ui/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/color_states.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/touch_area.h"

namespace hf {

// The string is what stored data refers to, so changing one breaks the scenes and templates that
// use it, while renaming the C++ class alone leaves them working.
void register_ui_types(TypeRegistry& registry) {
  registry.add<ui::Dropdown>("Dropdown");
  registry.add<ui::Graphic>("Graphic");
  registry.add<ui::Image>("Image");
  registry.add<ui::Text>("Text");
  registry.add<ui::Selectable>("Selectable");
  registry.add<ui::Button>("Button");
  registry.add<ui::TouchArea>("TouchArea");
  registry.add<ui::Slider>("Slider");
  registry.add<ui::ScrollBar>("ScrollBar");
  registry.add<ui::Canvas>("Canvas");
  registry.add<ui::UIRect>("UIRect");
  registry.add<ui::ColorStates>("ColorStates");
}

}  // namespace hf
