// The trace file as a journal: whole lines, none across a page of the file, so a kill cannot
// cut one in half.
#include "platform/core/trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace hf {
namespace {

TEST(Trace, NoLineCrossesAPageOfTheFileAndFillersAreEmptyObjects) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("hf_trace_" + std::to_string(::getpid()) + ".jsonl");
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  {
    Tracer tracer;
    ASSERT_TRUE(tracer.open(file.string()));
    // Lengths that walk every position within a page, the long ones past half a page.
    for (int i = 0; i < 400; ++i)
      tracer.write(static_cast<uint64_t>(i), i / 60.0, "pref_written",
                   {{"key", std::string(static_cast<size_t>(i * 37 % 2500), 'k')}, {"value", "1"}});
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  size_t start = 0, events = 0, fillers = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(start / page, end / page) << "a line from byte " << start << " to " << end << " crosses a page";
    const nlohmann::json line = nlohmann::json::parse(text.substr(start, end - start));
    if (line.contains("event")) ++events;
    else if (line == nlohmann::json::object()) ++fillers;
    else ADD_FAILURE() << "a line that is neither an event nor a filler";
    start = end + 1;
  }
  EXPECT_EQ(events, 400u);
  EXPECT_GT(fillers, 0u);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace hf
