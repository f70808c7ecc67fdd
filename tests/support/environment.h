#pragma once
// Sets environment variables for one test and puts back what it found when it ends (in reverse,
// so a variable set twice gets its first value back), and the rest of the test program keeps
// the environment it started with.

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace hf::test {

class Environment {
 public:
  Environment() = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  /// Sets `name` to `value`; nullptr unsets it.
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old != nullptr, old ? old : ""});
    put(name, value);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) put(it->name.c_str(), it->had ? it->value.c_str() : nullptr);
  }

 private:
  static void put(const char* name, const char* value) {
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved_;
};

}  // namespace hf::test
