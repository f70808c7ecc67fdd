/*
 * Checks what opening a link leads to: a program launch, a call to an installed handler, or a
 * refusal. The fixture swaps the process spawner for one that records its argument lists, so no
 * browser starts, and takes both hooks out again afterwards. The SpawnDetached tests go the other
 * way and launch real child processes.
 */
#include "platform/net/open_url.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace hf {
namespace {

using namespace std::chrono_literals;

// Everything a shell would act on, plus spaces: it must all reach the opener as one argument.
const std::string kNastyUrl =
    "https://example.test/a b?x=1&y=2;rm -rf ~ $(touch /tmp/pwned) `id` | cat > out \"q\" 'q' *\n";

class OpenUrlTest : public ::testing::Test {
 protected:
  OpenUrlTest() {
    set_process_spawner([this](const std::vector<std::string>& argv) {
      spawned_.push_back(argv);
      return spawner_succeeds_;
    });
  }
  // The hooks are process-wide and the spawner captures `this`, so both must be replaced before
  // the fixture's members go away.
  ~OpenUrlTest() override {
    set_process_spawner({});
    set_url_handler({});
  }

  std::vector<std::vector<std::string>> spawned_;
  bool spawner_succeeds_ = true;
};

TEST_F(OpenUrlTest, DesktopPassesTheLinkToXdgOpenAsOneArgument) {
  for (const std::string& url : {std::string("https://play.example.test/store?id=42"), kNastyUrl, std::string()}) {
    // The recorder appends, so without this the size check would count launches from earlier
    // rounds.
    spawned_.clear();
    EXPECT_TRUE(open_url(url)) << url;
    ASSERT_EQ(spawned_.size(), 1u) << url;
    EXPECT_EQ(spawned_[0], (std::vector<std::string>{"xdg-open", url}));
  }
}

TEST_F(OpenUrlTest, ReportsWhenNothingCouldStart) {
  spawner_succeeds_ = false;
  EXPECT_FALSE(open_url("https://example.test/"));
}

TEST_F(OpenUrlTest, RefusesALinkThatWouldReadAsAnOption) {
  EXPECT_FALSE(open_url("--manual"));
  EXPECT_TRUE(spawned_.empty());
}

// The explicit length is needed because construction from a plain character pointer would stop at
// the NUL.
TEST_F(OpenUrlTest, RefusesALinkWithANulInside) {
  // Past the NUL it is another link: "https://exa" is not what the server sent.
  const std::string link("https://exa\0mple.org/", 22);
  EXPECT_FALSE(open_url(link));
  EXPECT_TRUE(spawned_.empty());
  std::vector<std::string> handled;
  // This handler would return true, so the false below shows that the link was refused before
  // reaching it.
  set_url_handler([&](const std::string& url) {
    handled.push_back(url);
    return true;
  });
  EXPECT_FALSE(open_url(link)) << "the Android bridge is not handed it either";
  EXPECT_TRUE(handled.empty());
}

TEST_F(OpenUrlTest, AnInstalledHandlerReplacesTheDesktopPath) {
  std::vector<std::string> handled;
  set_url_handler([&](const std::string& url) {
    handled.push_back(url);
    // The fake spawner would report success, so a false result can only have come from the
    // handler.
    return false;
  });
  EXPECT_FALSE(open_url(kNastyUrl)) << "the handler's answer is the caller's answer";
  EXPECT_EQ(handled, (std::vector<std::string>{kNastyUrl}));
  EXPECT_TRUE(spawned_.empty());

  set_url_handler({});
  EXPECT_TRUE(open_url("https://example.test/"));
  EXPECT_EQ(spawned_.size(), 1u);
}

// The real spawner, with a child that writes its first argument to a file: the bytes must
// come through exactly, which no shell-built command line would manage with this URL.
TEST(SpawnDetached, ChildReceivesArgumentsVerbatim) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("hf_spawn_" + std::to_string(getpid()) + ".txt");
  // A leftover file of this name would end the wait below at once and be compared in place of the
  // child's output.
  std::filesystem::remove(out);
  const std::filesystem::path partial = out.string() + ".part";
  // After -c and the script, "sh" becomes $0, the URL $1, the partial file $2 and the final name
  // $3. Writing first and renaming afterwards means the final name appears only once the content
  // is complete.
  ASSERT_TRUE(spawn_detached({"sh", "-c", "printf '%s' \"$1\" > \"$2\" && mv \"$2\" \"$3\"", "sh", kNastyUrl,
                              partial.string(), out.string()}));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  std::ifstream in(out, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), kNastyUrl);
  std::filesystem::remove(out);
}

TEST(SpawnDetached, FailsForAMissingProgramOrEmptyArgv) {
  // A program that cannot be executed must be reported to the caller, not just lost in the child.
  EXPECT_FALSE(spawn_detached({"/nonexistent/huntfall-opener", "x"}));
  EXPECT_FALSE(spawn_detached({}));
}

}  // namespace
}  // namespace hf
