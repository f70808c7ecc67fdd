// A library opened late says what it could not find, by name, instead of handing out nulls.
#include "platform/core/late_library.h"

#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace hf {
namespace {

using ::testing::HasSubstr;

TEST(LateLibrary, NamesAMissingLibraryOrFunctionAndBindsWhatIsThere) {
  struct Case {
    const char* library;
    const char* symbol;
    const char* error;  ///< Expected in error(); null when none.
  };
  const Case cases[] = {
      {"libc.so.6", "strlen", nullptr},
      {"libc.so.6", "hf_no_such_function", "libc.so.6 lacks hf_no_such_function"},
      {"libhf_no_such_library.so.0", "strlen", "libhf_no_such_library.so.0 cannot be loaded"},
  };
  for (const Case& c : cases) {
    LateLibrary lib(c.library);
    decltype(&std::strlen) fn = &std::strlen;
    lib.bind(fn, c.symbol);
    if (c.error == nullptr) {
      EXPECT_EQ(lib.error(), "") << c.library << " " << c.symbol;
      ASSERT_NE(fn, nullptr);
      EXPECT_EQ(fn("four"), 4u);
    } else {
      EXPECT_THAT(lib.error(), HasSubstr(c.error)) << c.symbol;
      EXPECT_EQ(fn, nullptr) << "what is not there is never left pointing elsewhere";
    }
  }
}

}  // namespace
}  // namespace hf
