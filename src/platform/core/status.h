#pragma once
// How the platform reports an expected failure: a file that is not there or is broken, a driver
// without what was asked, a store in use by another game. `Status` says whether it worked and,
// if not, why; `Result<T>` carries the value made or that reason. Both are plain values to
// check, never exceptions: the caller decides whether a missing picture is worth a message or
// ends the run. Programmer errors are assertions instead.
//
// Where a failure has kinds a caller acts on (a path that is only partial, a body refused for
// a bad mass), the result also carries that kind as an enum next to the message.

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace hf {

namespace detail {
/// Taking the value of a failure is a programming error: stop with a message in every build,
/// rather than read an empty value.
[[noreturn]] inline void failed_result_used(const std::string& why) {
  std::fprintf(stderr, "the value of a failed Result was used; it failed with: %s\n", why.c_str());
  std::abort();
}
}  // namespace detail

/// Worked, or a message saying what went wrong, naming the input.
struct Status {
  bool ok = true;
  std::string message;  ///< What went wrong, naming the input; empty when ok.

  static Status success() { return {}; }
  static Status failure(std::string why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

/// A value, or the reason there is none.
template <class T>
class Result {
 public:
  /// Success.
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts, as a return
  /// Failure; `why` names the input and what was wrong.
  static Result failure(std::string why) {
    Result r;
    r.error_ = std::move(why);
    return r;
  }
  /// The failure of a Status that is not ok.
  Result(Status failed) : error_(std::move(failed.message)) { assert(!failed.ok); }  // NOLINT

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  /// Why it failed; empty on success.
  const std::string& error() const { return error_; }
  Status status() const { return ok() ? Status::success() : Status::failure(error_); }

  /// The value; only on success.
  T& value() & {
    if (!ok()) detail::failed_result_used(error_);
    return *value_;
  }
  const T& value() const& {
    if (!ok()) detail::failed_result_used(error_);
    return *value_;
  }
  T&& value() && {
    if (!ok()) detail::failed_result_used(error_);
    return std::move(*value_);
  }
  /// The value, or `fallback` on failure (an invalid handle, an empty table).
  T value_or(T fallback) const& { return ok() ? *value_ : std::move(fallback); }
  T value_or(T fallback) && { return ok() ? std::move(*value_) : std::move(fallback); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  Result() = default;
  std::optional<T> value_;
  std::string error_;
};

}  // namespace hf
