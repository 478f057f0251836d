#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/QuitSignals.h"

namespace Vantorin {
namespace {

// timeout(1) signals the program and then its whole process group: the
// second signal, close behind the first, is the same request and must not
// end the program before it has shut down.
TEST(QuitSignalsTest, ASignalSentTwiceAtOnceIsOneRequest) {
    QuitSignals::Install();
    raise(SIGINT);
    raise(SIGINT);
    raise(SIGTERM);
    raise(SIGTERM);
    EXPECT_TRUE(QuitSignals::IsRaised());
    QuitSignals::Clear();
    QuitSignals::Uninstall();
}

// One that comes later, while the shutdown hangs, ends the process.
TEST(QuitSignalsDeathTest, ALaterSecondSignalEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitSignals::Install();
            raise(SIGINT);
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            raise(SIGINT);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace Vantorin
