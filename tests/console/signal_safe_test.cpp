// What signal handlers share with the program: the fault signals, and the
// double buffer a handler may read while the program fills it.
#include "console/signal_safe.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace dozovu {
namespace {

TEST(SignalSafeTest, TheFaultsOfTheProgramItself) {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
    SCOPED_TRACE(sig);
    EXPECT_TRUE(isFaultSignal(sig));
  }
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGPIPE}) {
    SCOPED_TRACE(sig);
    EXPECT_FALSE(isFaultSignal(sig)) << "sent from outside";
  }
}

TEST(SignalSafeTest, AHandlerSeesOnlyWholeValues) {
  SignalSafeBuffer<int> buffer;
  EXPECT_EQ(buffer.current(), nullptr) << "nothing before the first";
  buffer.publish([](int& v) { v = 1; });
  ASSERT_NE(buffer.current(), nullptr);
  for (int next = 2; next <= 4; ++next) {
    SCOPED_TRACE(next);
    buffer.publish([&](int& spare) {
      // Filled where a handler does not look: it still sees the last whole one.
      ASSERT_NE(buffer.current(), &spare);
      EXPECT_EQ(*buffer.current(), next - 1);
      spare = next;
    });
    EXPECT_EQ(*buffer.current(), next);
  }
  const int* taken = buffer.take();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 4);
  EXPECT_EQ(buffer.take(), nullptr) << "taken once only";
  buffer.publish([](int& v) { v = 5; });
  buffer.withdraw();
  EXPECT_EQ(buffer.current(), nullptr);
}

}  // namespace
}  // namespace dozovu
