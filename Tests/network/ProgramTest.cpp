#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "network/BroadcastSocket.h"

extern char** environ;

namespace {

// The program as a child process with its output in a file, its per-user
// folders below a temporary home, and SIGINT blocked until its handler is in
// place (as the entry test starts it).
class Program {
public:
    Program(const std::string& home, const std::string& name, std::vector<std::string> args)
        : output_(home + "/" + name + ".out") {
        const char* program = Vantorin::TestPaths::kProgram;
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            if (std::strncmp(*entry, "XDG_CONFIG_HOME=", 16) == 0 ||
                std::strncmp(*entry, "XDG_DATA_HOME=", 14) == 0)
                continue;
            variables.push_back(*entry);
        }
        variables.push_back("XDG_CONFIG_HOME=" + home + "/" + name + "/config");
        variables.push_back("XDG_DATA_HOME=" + home + "/" + name + "/data");
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        args.insert(args.begin(), program);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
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
        spawned_ = posix_spawn(&pid_, program, &files, &attributes, argv.data(), envp.data()) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
    }
    ~Program() {
        if (spawned_ && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool Spawned() const { return spawned_; }
    std::string Output() const {
        std::ifstream file(output_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool WaitForOutput(const std::string& text, double seconds) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < end) {
            if (Output().find(text) != std::string::npos) return true;
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                ended_ = true;
                return Output().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Interrupts it and waits for its end; the exit status, or -1 when it
    // did not end in time or ended by a signal.
    int Interrupt(double seconds = 90.0) {
        if (!ended_) kill(pid_, SIGINT);
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!ended_ && std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_)
                ended_ = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended_) return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    std::string output_;
    pid_t pid_ = -1;
    bool spawned_ = false;
    bool ended_ = false;
    int status_ = 0;
};

std::string FreePort() {
    Vantorin::StartWinsock();
    Vantorin::BroadcastSocket probe;
    probe.Open(0);
    return std::to_string(probe.GetPort());
}

bool Clean(const std::string& output) {
    return output.find("AddressSanitizer") == std::string::npos &&
           output.find("LeakSanitizer") == std::string::npos &&
           output.find("runtime error") == std::string::npos;
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        char home[] = "/tmp/vantorin-program-XXXXXX";
        if (mkdtemp(home) != nullptr) home_ = home;
    }
    ~ProgramTest() override {
        std::error_code error;
        if (!home_.empty()) std::filesystem::remove_all(home_, error);
    }
    std::string home_;
};

TEST_F(ProgramTest, ADevelopmentBuildJoinsTheServerAndBothEndCleanly) {
    if (!VANTORIN_DEVELOPMENT) GTEST_SKIP() << "the final build does not look for a server";
    ASSERT_FALSE(home_.empty());
    const std::string port = FreePort();
    Program server(
        home_, "server",
        {"--server", "--discovery-port", port, "--discovery-address", "127.255.255.255"});
    ASSERT_TRUE(server.Spawned());
    ASSERT_TRUE(server.WaitForOutput("Serving games", 60)) << server.Output();
    Program client(
        home_, "client",
        {"--wait", "60", "--discovery-port", port, "--discovery-address", "127.255.255.255"});
    ASSERT_TRUE(client.Spawned());
    EXPECT_TRUE(client.WaitForOutput("Connection established!", 60)) << client.Output();
    EXPECT_TRUE(client.WaitForOutput("Player id 1.", 20)) << client.Output();
    EXPECT_TRUE(server.WaitForOutput("Client 1 joined.", 20)) << server.Output();
    EXPECT_EQ(client.Interrupt(), 0) << client.Output();
    EXPECT_EQ(server.Interrupt(), 0) << server.Output();
    EXPECT_TRUE(Clean(client.Output())) << client.Output();
    EXPECT_TRUE(Clean(server.Output())) << server.Output();
}

TEST_F(ProgramTest, AloneItGoesOnOfflineAfterItsWaitOrEndsOnInterruptDuringIt) {
    if (!VANTORIN_DEVELOPMENT) GTEST_SKIP() << "the final build does not look for a server";
    ASSERT_FALSE(home_.empty());
    const std::string port = FreePort();
    {
        Program gaveUp(
            home_, "gaveup",
            {"--wait", "1", "--discovery-port", port, "--discovery-address", "127.255.255.255"});
        ASSERT_TRUE(gaveUp.Spawned());
        EXPECT_TRUE(gaveUp.WaitForOutput("playing offline", 90)) << gaveUp.Output();
        EXPECT_EQ(gaveUp.Interrupt(), 0) << gaveUp.Output();
        EXPECT_TRUE(Clean(gaveUp.Output())) << gaveUp.Output();
    }
    Program waiting(
        home_, "waiting",
        {"--wait", "0", "--discovery-port", port, "--discovery-address", "127.255.255.255"});
    ASSERT_TRUE(waiting.Spawned());
    EXPECT_TRUE(waiting.WaitForOutput("Looking for server", 90)) << waiting.Output();
    EXPECT_EQ(waiting.Interrupt(), 0) << waiting.Output();
    EXPECT_TRUE(Clean(waiting.Output())) << waiting.Output();
}

TEST_F(ProgramTest, AnUnknownOptionPrintsTheUsageAndFails) {
    ASSERT_FALSE(home_.empty());
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--bogus"}, {"--wait", "soon"}, {"--discovery-port", "0"}}) {
        Program program(home_, "usage", args);
        ASSERT_TRUE(program.Spawned());
        EXPECT_EQ(program.Interrupt(30), 2) << args[0];
        EXPECT_NE(program.Output().find("Usage: Vantorin"), std::string::npos) << program.Output();
    }
}

}  // namespace
