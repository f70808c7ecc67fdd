#include "platform/locale/line_break.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>

namespace hf {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Where the captions of the seven languages may be broken: after spaces, between Japanese
// characters (never before the small kana and closing marks the rules keep with the word
// before), and in byte offsets of the UTF-8 string the widgets hold.
TEST(LineBreak, BreaksWhereEachScriptAllows) {
  EXPECT_THAT(line_break_offsets("Obtenir des pièces"), ElementsAre(8, 12));
  EXPECT_THAT(line_break_offsets("Play"), IsEmpty());
  EXPECT_THAT(line_break_offsets(""), IsEmpty());
  // ス, ト, ア then ー: the long-vowel mark stays with the ア before it.
  const std::string store = "ストアー";
  EXPECT_THAT(line_break_offsets(store), ElementsAre(3, 6));
  // Arabic (here already in the visual form the labels hold) breaks at its spaces.
  const std::string arabic = "\uFEE2\uFEDC\uFEF4\uFEE0\uFECB \uFEE1\uFEFC\uFEB4\uFEDF\uFE8D";
  EXPECT_THAT(line_break_offsets(arabic), ElementsAre(16));
  // A bad byte is read as a replacement character, not a reason to stop.
  EXPECT_THAT(line_break_offsets("ab\xff cd"), ElementsAre(4));
}

}  // namespace
}  // namespace hf
