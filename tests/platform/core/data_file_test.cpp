// Reading data files: nothing on disk can make a read hang or fill memory.
#include "platform/core/data_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace hf {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(DataFile, WhatIsNotAFileOfBoundedSizeIsRefusedByName) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("hf_data_file_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "big.txt") << std::string(2000, 'x');
  std::ofstream(dir / "small.txt") << "hello";
  // A plain blocking open of a pipe for reading waits until a writer appears, so the reader must
  // not open it that way.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

  struct Case {
    fs::path path;
    const char* says;  // empty: read fine
    const char* holds;
  };
  // The 2000-byte file is refused with its size. /dev/zero has no end and no useful size, so there
  // the limit has to hold while bytes are being read.
  const Case cases[] = {
      {dir / "small.txt", "", "hello"},
      {dir / "big.txt", "is 2000 bytes, more than the 1000 bytes", ""},
      {"/dev/zero", "holds more than the 1000 bytes", ""},
      {dir, "is a folder, not a file", ""},
      {dir / "missing.txt", "cannot be read (No such file or directory)", ""},
      {dir / "pipe", "", ""},  // nobody writes to it: empty, at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    alarm(30);  // a read that waits for ever ends the test here instead
    const DataFileRead r = read_data_file(c.path, 1000);
    // Cancels the pending alarm; left running, it would end the process during the cleanup or a
    // later test.
    alarm(0);
    if (*c.says == '\0') {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(r.value(), c.holds);
    } else {
      EXPECT_FALSE(r.ok());
      EXPECT_THAT(r.error(), HasSubstr(c.path.string() + ": " + c.says));
    }
  }
  fs::remove_all(dir);
}

TEST(DataFile, JsonBeyondItsLimitsIsRefusedWithoutThrowing) {
  nlohmann::json out;
  EXPECT_EQ(parse_json(R"({"a": [1, 2.5, "x"]})", "mem.json", out), "");
  EXPECT_EQ(out["a"][1], 2.5);

  // Exactly the permitted depth parses, and one more bracket pair makes 129 levels and is refused.
  // The message below spells out 128, so it must change along with the constant.
  const std::string at_limit = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_EQ(parse_json(at_limit, "mem.json", out), "");
  const std::string past = "[" + at_limit + "]";
  EXPECT_EQ(parse_json(past, "mem.json", out), "mem.json: is nested more than 128 arrays and objects deep");
  // The refused parse leaves null behind, not the arrays from the call before.
  EXPECT_TRUE(out.is_null());
  // 1e400 is past the range of a double, which ends near 1.8e308.
  EXPECT_THAT(parse_json("[1e400]", "mem.json", out), HasSubstr("mem.json: is not valid JSON: "));
  EXPECT_THAT(parse_json("[1e400]", "mem.json", out), HasSubstr("number overflow parsing '1e400'"));
  EXPECT_THAT(parse_json("{\"a\": ", "mem.json", out), HasSubstr("syntax error"));
}

}  // namespace
}  // namespace hf
