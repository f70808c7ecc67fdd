/*
 * Builds scene data as ordered JSON and turns it into text. The builders nest by value: an object
 * gains components and children, and each attached piece is moved into its parent's array, so a
 * piece has to be complete before it is attached. Keys keep insertion order, which makes the order
 * of builder calls the order in the output. Writing is a separate recursive pass that picks a
 * layout for each value from its shape and rounds floats once more, so numbers that skipped the
 * builders' rounding still come out short.
 */
#include "scene_json.h"

#include <cmath>
#include <cstdio>

namespace levelgen {

namespace {

// Number lists longer than this many characters wrap, so a terrain collider reads as rows
// rather than one line of several hundred kilobytes.
constexpr size_t kLineWidth = 110;
// Lists longer than this drop the space after each comma: a terrain collider is a quarter of
// a megabyte and nobody reads it number by number.
constexpr size_t kDenseList = 16;
// Every number is written with at most this many decimals, so values that went through a
// float do not come out as 1.149999976158142.
constexpr double kDecimals = 10000.0;

// Adding the zero test turns -0.0 into 0.0, so a tiny negative such as -0.00001 does not print as
// "-0.0".
double tidy(double v) {
  const double r = std::round(v * kDecimals) / kDecimals;
  return r == 0.0 ? 0.0 : r;
}

// Only floats are rounded; integers such as seeds are dumped exactly. A whole float stays a float,
// so 2.0 prints as "2.0".
std::string number(const J& j) {
  if (j.is_number_float()) return J(tidy(j.get<double>())).dump();
  return j.dump();
}

std::string scalar(const J& j) { return j.is_number() ? number(j) : j.dump(); }

std::string point(const J& j, const char* sep) {
  if (!j.is_array()) return scalar(j);
  std::string s = "[";
  for (size_t i = 0; i < j.size(); ++i) {
    if (i > 0) s += sep;
    s += scalar(j[i]);
  }
  return s + "]";
}

bool is_scalar(const J& j) { return !j.is_object() && !j.is_array(); }

// An empty array counts as flat, while an object never does.
bool is_flat(const J& j) {
  if (!j.is_array()) return false;
  for (const J& e : j)
    if (!is_scalar(e)) return false;
  return true;
}

// An array of scalars, or of small arrays of scalars (points), goes on as few lines as fit.
bool is_compact(const J& j) {
  if (!j.is_array() || j.empty()) return j.is_array();
  for (const J& e : j)
    if (!is_scalar(e) && !(is_flat(e) && e.size() <= 4)) return false;
  return true;
}

// Writes the value alone: the caller has already placed the indent and key before it and adds the
// comma or newline after it. Only closing brackets are padded here.
void write(const J& j, int indent, std::string& out) {
  const std::string pad(static_cast<size_t>(indent) * 2, ' ');
  const std::string inner(static_cast<size_t>(indent + 1) * 2, ' ');
  if (j.is_object()) {
    if (j.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
      out += inner;
      out += J(it.key()).dump();
      out += ": ";
      write(it.value(), indent + 1, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += pad + "}";
    return;
  }
  if (j.is_array()) {
    if (j.empty()) {
      out += "[]";
      return;
    }
    if (is_compact(j)) {
      const char* sep = j.size() > kDenseList ? "," : ", ";
      std::string line = "[";
      std::string all;
      for (size_t i = 0; i < j.size(); ++i) {
        std::string item = point(j[i], j.size() > kDenseList ? "," : ", ");
        if (i + 1 < j.size()) item += sep;
        // The width is tested before the item is added, so a point is never split across lines.
        // The indent of continued lines is not counted, and an item longer than the limit still
        // goes out whole.
        if (line.size() + item.size() > kLineWidth) {
          all += line + "\n" + inner;
          line.clear();
        }
        line += item;
      }
      all += line + "]";
      out += all;
      return;
    }
    out += "[\n";
    for (size_t i = 0; i < j.size(); ++i) {
      out += inner;
      write(j[i], indent + 1, out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += pad + "]";
    return;
  }
  out += scalar(j);
}

}  // namespace

J object(std::string_view name) {
  J o = J::object();
  o["name"] = std::string(name);
  return o;
}

// Repeated calls append, so one object can hold several components of the same type, in call
// order. Empty fields leave out the "fields" key altogether.
J& component(J& obj, std::string_view type, J fields) {
  J c = J::object();
  c["type"] = std::string(type);
  if (!fields.empty()) c["fields"] = std::move(fields);
  if (!obj.contains("components")) obj["components"] = J::array();
  obj["components"].push_back(std::move(c));
  return obj;
}

J& child(J& parent, J kid) {
  if (!parent.contains("children")) parent["children"] = J::array();
  parent["children"].push_back(std::move(kid));
  return parent;
}

// Also applied by vec() to angles, anchors and pivots, so a fraction finer than two decimals is
// lost there: 0.125 becomes 0.13.
float cm(float v) {
  const float r = std::round(v * 100.0f) / 100.0f;
  return r == 0.0f ? 0.0f : r;  // no "-0.0" in the files
}

J vec(glm::vec2 v) { return J::array({cm(v.x), cm(v.y)}); }
J vec(glm::vec3 v) { return J::array({cm(v.x), cm(v.y), cm(v.z)}); }

J& at(J& obj, glm::vec3 position) {
  obj["position"] = vec(position);
  return obj;
}

J& turned(J& obj, glm::vec3 degrees) {
  obj["rotation"] = vec(degrees);
  return obj;
}

J& inactive(J& obj) {
  obj["active"] = false;
  return obj;
}

// The result's type depends on alpha: a string when opaque, otherwise four numbers. For example,
// 0x80 at half alpha gives 128 / 255 = 0.502 for that channel.
J colour(uint32_t rgb, float alpha) {
  if (alpha >= 1.0f) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFFu);
    return buf;
  }
  auto ch = [&](int shift) { return std::round(static_cast<float>((rgb >> shift) & 0xFFu) / 255.0f * 1000.0f) / 1000.0f; };
  return J::array({ch(16), ch(8), ch(0), std::round(alpha * 1000.0f) / 1000.0f});
}

J rect(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
  return J{{"anchor_min", vec(anchor)}, {"anchor_max", vec(anchor)}, {"pivot", vec(pivot)},
           {"anchored_position", vec(position)}, {"size_delta", vec(size)}};
}

// With the anchors on opposite corners, size_delta is relative to the parent's size: a margin of
// 10 gives -20, ten off each side because the pivot is centred.
J stretch(float margin) {
  return J{{"anchor_min", vec(glm::vec2(0.0f))}, {"anchor_max", vec(glm::vec2(1.0f))}, {"pivot", vec(glm::vec2(0.5f))},
           {"anchored_position", vec(glm::vec2(0.0f))}, {"size_delta", vec(glm::vec2(-2.0f * margin))}};
}

J widget(std::string_view name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
  J o = object(name);
  component(o, "UIRect", rect(anchor, pivot, position, size));
  return o;
}

J call(std::string_view target, std::string_view type, std::string_view method) {
  return J{{"target", std::string(target)}, {"component", std::string(type)}, {"method", std::string(method)}};
}

// The "arg" key exists only through this overload, even if the argument is null.
J call(std::string_view target, std::string_view type, std::string_view method, J arg) {
  J c = call(target, type, method);
  c["arg"] = std::move(arg);
  return c;
}

J label(std::string_view name, std::string_view text, float size, uint32_t rgb, std::string_view align) {
  J o = object(name);
  component(o, "UIRect", stretch());
  component(o, "Text",
            J{{"text", std::string(text)}, {"font_size", size}, {"color", colour(rgb)},
              {"alignment", std::string(align)}, {"vertical_alignment", "middle"}});
  return o;
}

std::string pretty(const J& j) {
  std::string out;
  write(j, 0, out);
  out += "\n";
  return out;
}

}  // namespace levelgen
