#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"

extern char** environ;

namespace {

// The environment with the per-user folders moved below `home`, so the run
// leaves the tester's own settings alone.
std::vector<std::string> ChildEnvironment(const std::string& home) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) == 0 ||
            std::strncmp(*entry, "XDG_DATA_HOME=", 14) == 0)
            continue;
        variables.push_back(*entry);
    }
    variables.push_back("XDG_CONFIG_HOME=" + home + "/config");
    variables.push_back("XDG_DATA_HOME=" + home + "/data");
    return variables;
}

// Runs the program headless for a second, interrupts it and expects a clean
// exit. The child starts with SIGINT blocked, so an interrupt that arrives
// before the program's handler is in place waits instead of killing it.
TEST(EntryTest, ProgramEndsCleanlyOnInterrupt) {
    const char* program = Vantorin::TestPaths::kProgram;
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
    char home[] = "/tmp/vantorin-entry-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    std::vector<std::string> variables = ChildEnvironment(home);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    // Offline: a development build would otherwise look for a server on the
    // local network.
    char offline[] = "--offline";
    char* argv[] = {const_cast<char*>(program), offline, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, nullptr, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0);

    std::this_thread::sleep_for(std::chrono::seconds(1));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the program ended on its own";
    ASSERT_EQ(kill(child, SIGINT), 0);

    // Generous: a sanitizer build on a loaded machine starts and stops slowly.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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

    // The settings came first and wrote their defaults on this first run.
    bool wroteSettings = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.path().filename() == "Settings.txt") wroteSettings = true;
    EXPECT_TRUE(wroteSettings);
    std::error_code error;
    std::filesystem::remove_all(home, error);
}

}  // namespace
