/*
 * Runs the built program as child processes and judges it from outside, by its printed output and
 * the result of interrupting it. Each test gets a temporary home directory from the fixture,
 * starts children in it, waits for a known line before taking the next step, and interrupts them
 * at the end. Discovery goes to a port picked per test on the loopback broadcast address, so a
 * server and client meet only when given the same port.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "LoopbackMatch.h"
#include "TestPaths.h"

namespace {

// Looks for the markers sanitizers print: one "runtime error" anywhere gives false, while empty
// output gives true. Callers therefore also wait for expected lines.
bool Clean(const std::string& output) {
    return output.find("AddressSanitizer") == std::string::npos &&
           output.find("LeakSanitizer") == std::string::npos &&
           output.find("runtime error") == std::string::npos;
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array. On
        // failure home_ stays empty, which the tests assert against before spawning.
        char home[] = "/tmp/vantorin-program-XXXXXX";
        if (mkdtemp(home) != nullptr) home_ = home;
    }
    ~ProgramTest() override {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        if (!home_.empty()) std::filesystem::remove_all(home_, error);
    }
    std::string home_;
};

TEST_F(ProgramTest, ADevelopmentBuildJoinsTheServerAndBothEndCleanly) {
    if (!VANTORIN_DEVELOPMENT) GTEST_SKIP() << "the final build does not look for a server";
    ASSERT_FALSE(home_.empty());
    const std::string port = std::to_string(Vantorin::FreePort());
    Vantorin::ChildProgram server(
        home_, "server",
        {"--server", "--discovery-port", port, "--discovery-address", "127.255.255.255"});
    ASSERT_TRUE(server.Spawned());
    ASSERT_TRUE(server.WaitForOutput("Serving games", 60)) << server.Output();
    Vantorin::ChildProgram client(
        home_, "client",
        {"--wait", "60", "--discovery-port", port, "--discovery-address", "127.255.255.255"});
    ASSERT_TRUE(client.Spawned());
    EXPECT_TRUE(client.WaitForOutput("Connection established!", 60)) << client.Output();
    EXPECT_TRUE(client.WaitForOutput("Player id 1.", 90)) << client.Output();
    EXPECT_TRUE(server.WaitForOutput("Client 1 joined.", 90)) << server.Output();
    // The client goes first, while the server still runs. Output is searched only after both
    // interrupts, since leak reports appear at exit.
    EXPECT_EQ(client.Interrupt(), 0) << client.Output();
    EXPECT_EQ(server.Interrupt(), 0) << server.Output();
    EXPECT_TRUE(Clean(client.Output())) << client.Output();
    EXPECT_TRUE(Clean(server.Output())) << server.Output();
    // The server's console says what concerns a server, not a player's lines.
    for (const char* playersOnly : {"Gamepads:", "Completed Loading", "Device lost."})
        EXPECT_EQ(server.Output().find(playersOnly), std::string::npos) << server.Output();
    // Shows that the program still prints this text, so its absence from the server's output means
    // something.
    EXPECT_NE(client.Output().find("Gamepads:"), std::string::npos) << client.Output();
}

TEST_F(ProgramTest, AloneItGoesOnOfflineAfterItsWaitOrEndsOnInterruptDuringIt) {
    if (!VANTORIN_DEVELOPMENT) GTEST_SKIP() << "the final build does not look for a server";
    ASSERT_FALSE(home_.empty());
    // This scope destroys the first child before the second starts on the same port.
    const std::string port = std::to_string(Vantorin::FreePort());
    {
        Vantorin::ChildProgram gaveUp(
            home_, "gaveup",
            {"--wait", "1", "--discovery-port", port, "--discovery-address", "127.255.255.255"});
        ASSERT_TRUE(gaveUp.Spawned());
        EXPECT_TRUE(gaveUp.WaitForOutput("playing offline", 90)) << gaveUp.Output();
        EXPECT_EQ(gaveUp.Interrupt(), 0) << gaveUp.Output();
        EXPECT_TRUE(Clean(gaveUp.Output())) << gaveUp.Output();
    }
    Vantorin::ChildProgram waiting(
        home_, "waiting",
        {"--wait", "0", "--discovery-port", port, "--discovery-address", "127.255.255.255"});
    ASSERT_TRUE(waiting.Spawned());
    EXPECT_TRUE(waiting.WaitForOutput("Looking for server", 90)) << waiting.Output();
    EXPECT_EQ(waiting.Interrupt(), 0) << waiting.Output();
    EXPECT_TRUE(Clean(waiting.Output())) << waiting.Output();
}

TEST_F(ProgramTest, AnUnknownOptionPrintsTheUsageAndFails) {
    ASSERT_FALSE(home_.empty());
    // The first element spells out its type because the list's element type can't be deduced from
    // nested braces alone.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--bogus"}, {"--wait", "soon"}, {"--discovery-port", "0"}}) {
        Vantorin::ChildProgram program(home_, "usage", args);
        ASSERT_TRUE(program.Spawned());
        // Expects 2, not the 0 of an interrupted run, so a program that accepted the bad option
        // and ran on would fail here.
        EXPECT_EQ(program.Interrupt(30), 2) << args[0];
        EXPECT_NE(program.Output().find("Usage: Vantorin"), std::string::npos) << program.Output();
    }
}

}  // namespace
