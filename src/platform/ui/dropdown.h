#pragma once
// A choice from a list. A tap opens the list under the widget (above it when the screen ends
// first); the next tap picks a row or, anywhere else, closes the list without a change. While
// the list is open it is drawn above every canvas and takes every touch, as a modal list does.

#include <string>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace hf::ui {

class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;             ///< Row texts, in order.
  Ref<Text> caption;                            ///< Optional: shows the chosen option.
  glm::vec4 list_color{1.0f, 1.0f, 1.0f, 1.0f}; ///< Row background. [Limit: 0..1 each]
  glm::vec4 selected_color{0.8f, 0.8f, 0.8f, 1.0f};  ///< Background of the chosen row.
  glm::vec4 text_color{0.2f, 0.2f, 0.2f, 1.0f}; ///< Row text colour.
  float font_size = 14.0f;                      ///< Row text, canvas units. [Limit: > 0]
  std::vector<ValueBinding> on_value_changed;   ///< Fired with the new index (an int).

  /// Index of the chosen option. [Limit: 0..options.size() - 1, or 0 with no options]
  int32_t value() const { return value_; }
  void set_value(int32_t index);
  void set_value_without_notify(int32_t index);

  /// The one drop-down whose list is open, if any.
  static Dropdown* current_open();
  bool is_open() const;
  void open_list();
  void close_list();
  /// Rectangle of row `i` of the open list, in screen pixels.
  ScreenRect row_rect(size_t i) const;
  /// The list's rows (backgrounds then texts, row by row).
  void append_list_draw(DrawList& out) const;
  /// A tap while the list is open: picks the row under `position`, if any, and closes.
  void list_tap(glm::vec2 position);

  void pointer_up(const PointerEvent& e, bool inside) override;
  static void reflect(Reflect<Dropdown>& r);

 protected:
  void on_created() override;
  void on_disabled() override;

 private:
  void apply(int32_t index, bool notify);
  void refresh_caption();
  int32_t value_ = 0;
};

}  // namespace hf::ui
