#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace {

// Runs the program headless for a second, interrupts it and expects a clean
// exit. The child starts with SIGINT blocked, so an interrupt that arrives
// before the program's handler is in place waits instead of killing it.
TEST(EntryTest, ProgramEndsCleanlyOnInterrupt) {
    const char* program = VANTORIN_PROGRAM;
    ASSERT_EQ(access(program, X_OK), 0) << program;

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);

    std::this_thread::sleep_for(std::chrono::seconds(1));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the program ended on its own";
    ASSERT_EQ(kill(child, SIGINT), 0);

    // Generous: a sanitizer build on a loaded machine starts and stops slowly.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pid_t waited = 0;
    while ((waited = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waited == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the program did not end after SIGINT";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
