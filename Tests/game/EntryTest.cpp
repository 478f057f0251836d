#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ChildProgram.h"
#include "TestPaths.h"

namespace {

// Runs the program headless for a second, interrupts it and expects a clean
// exit. The child starts with SIGINT blocked, so an interrupt that arrives
// before the program's handler is in place waits instead of killing it.
TEST(EntryTest, ProgramEndsCleanlyOnInterrupt) {
    const char* program = Vantorin::TestPaths::kProgram;
    ASSERT_EQ(access(program, X_OK), 0) << program;

    char home[] = "/tmp/vantorin-entry-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    {
        // Offline: a development build would otherwise look for a server on
        // the local network.
        Vantorin::ChildProgram child(home, "entry", {"--offline"});
        ASSERT_TRUE(child.Spawned());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(child.Running()) << "the program ended on its own:\n" << child.Output();
        // Generous: a sanitizer build on a loaded machine starts and stops slowly.
        EXPECT_EQ(child.Interrupt(150.0), 0) << child.Output();
    }

    // The settings came first and wrote their defaults on this first run.
    bool wroteSettings = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.path().filename() == "Settings.txt") wroteSettings = true;
    EXPECT_TRUE(wroteSettings);
    std::error_code error;
    std::filesystem::remove_all(home, error);
}

}  // namespace
