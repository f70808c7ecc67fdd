/*
 * Opens a shared library at run time and looks up its symbols, keeping what failed for error() to
 * report.
 */
#include "platform/core/late_library.h"

#include <dlfcn.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace hf {

LateLibrary::LateLibrary(const char* soname) : soname_(soname) {
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // dlerror may return null, which a std::string cannot be assigned from.
    const char* why = dlerror();
    open_error_ = why != nullptr ? why : "unknown error";
  }
}

void* LateLibrary::find(const char* symbol) {
  // Nothing is noted as missing here, since error() reports the failed load first.
  if (handle_ == nullptr) return nullptr;
  void* found = dlsym(handle_, symbol);
  if (found == nullptr) missing_.emplace_back(symbol);
  return found;
}

std::string LateLibrary::error() const {
  if (handle_ == nullptr) return fmt::format("{} cannot be loaded: {}", soname_, open_error_);
  if (!missing_.empty()) return fmt::format("{} lacks {}", soname_, fmt::join(missing_, ", "));
  return {};
}

}  // namespace hf
