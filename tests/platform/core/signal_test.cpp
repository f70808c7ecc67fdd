#include "platform/core/signal.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace hf {
namespace {

// A screen switch disables one panel and enables another while the event that asked for it is
// still being delivered: every change a handler makes to the list during an emit.
TEST(Signal, HandlersMayConnectAndDisconnectAnyoneWhileItEmits) {
  Signal<int> signal;
  std::string heard;
  SignalId a = 0, b = 0, c = 0, late = 0;
  a = signal.connect([&](int n) {
    heard += "a" + std::to_string(n);
    signal.disconnect(a);  // itself
    signal.disconnect(b);  // one not yet called
    late = signal.connect([&](int m) { heard += "late" + std::to_string(m); });
  });
  b = signal.connect([&](int) { heard += "b"; });
  c = signal.connect([&](int n) { heard += "c" + std::to_string(n); });
  signal.emit(1);
  EXPECT_EQ(heard, "a1c1") << "b was disconnected before its turn; late waits for the next emit";
  EXPECT_EQ(signal.size(), 2u);
  heard.clear();
  signal.emit(2);
  EXPECT_EQ(heard, "c2late2");
  signal.disconnect(c);
  signal.disconnect(c);  // twice, and ids that were never handed out: nothing happens
  signal.disconnect(0);
  signal.disconnect(late + 1000);
  EXPECT_EQ(signal.size(), 1u);
  EXPECT_EQ(signal.connect(nullptr), 0u) << "an empty handler is refused";
}

TEST(Signal, AHandlerThatThrowsEndsThatEmitOnly) {
  Signal<> signal;
  int after = 0;
  bool fail = true;
  const SignalId thrower = signal.connect([&] {
    if (fail) throw std::runtime_error("refused write");
  });
  signal.connect([&] {
    ++after;
    signal.disconnect(thrower);  // during an emit: removed only when it is over
  });
  EXPECT_THROW(signal.emit(), std::runtime_error);
  EXPECT_EQ(after, 0);
  fail = false;
  signal.emit();
  signal.emit();
  EXPECT_EQ(after, 2);
  EXPECT_EQ(signal.size(), 1u) << "the throw left the signal usable and the removal was made";
}

TEST(Signal, IdsAreUniqueAcrossSignalsSoOneDisconnectServesSeveral) {
  Signal<> moved, ended;
  int calls = 0;
  const SignalId m = moved.connect([&] { ++calls; });
  const SignalId e = ended.connect([&] { ++calls; });
  EXPECT_NE(m, e);
  ended.disconnect(m);  // not ended's: ignored
  moved.disconnect(e);
  moved.emit();
  ended.emit();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace hf
