#pragma once
// A shared library opened when it is first needed instead of with the program. Every library
// linked into the program is mapped and bound before main, on every start; one that only some
// runs use (the sound mixer, the HTTP client) costs nothing this way until then.

#include <string>
#include <vector>

namespace hf {

class LateLibrary {
 public:
  /// Opens `soname` now, binding all of it; it is never closed, as callbacks and data may
  /// still point into it while the process ends.
  explicit LateLibrary(const char* soname);

  /// Sets `fn` to the library's `symbol`, or to null and notes it as missing.
  template <typename Fn>
  void bind(Fn& fn, const char* symbol) {
    fn = reinterpret_cast<Fn>(find(symbol));
  }

  /// Empty when the library and every bound symbol were found; else what was not, naming the library.
  std::string error() const;

 private:
  void* find(const char* symbol);

  std::string soname_;
  void* handle_ = nullptr;
  std::string open_error_;
  std::vector<std::string> missing_;
};

/// The process's one `Library` (a LateLibrary that binds its functions in its constructor),
/// opened on the first call from any thread.
template <typename Library>
const Library& late_library() {
  static const Library lib;
  return lib;
}

}  // namespace hf
