#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"

extern char** environ;

namespace Vantorin {

// The game program of this build as a child process: its output in a file,
// its per-user folders below a temporary home (so a run leaves the tester's
// own settings alone), and SIGINT blocked until its handler is in place, so an
// interrupt that arrives early waits instead of killing it. A child still
// running when this ends is killed.
class ChildProgram {
public:
    // Where it runs (the test's own working folder when empty) and the
    // variables of its environment that differ from the test's: "NAME=value"
    // sets one, a bare "NAME" leaves it out.
    struct Setting {
        std::string folder;
        std::vector<std::string> environment;
    };

    ChildProgram(const std::string& home, const std::string& name, std::vector<std::string> args,
                 const Setting& setting = {})
        : output_(home + "/" + name + ".out") {
        const char* program = TestPaths::kProgram;
        std::vector<std::string> changed = setting.environment;
        changed.push_back("XDG_CONFIG_HOME=" + home + "/" + name + "/config");
        changed.push_back("XDG_DATA_HOME=" + home + "/" + name + "/data");
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            const std::string variableName = variable.substr(0, variable.find('='));
            bool replaced = false;
            for (const std::string& change : changed)
                replaced = replaced || change.substr(0, change.find('=')) == variableName;
            if (!replaced) variables.push_back(variable);
        }
        for (const std::string& change : changed)
            if (change.find('=') != std::string::npos) variables.push_back(change);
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
        if (!setting.folder.empty())
            posix_spawn_file_actions_addchdir_np(&files, setting.folder.c_str());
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
    ~ChildProgram() {
        if (spawned_ && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Spawned() const { return spawned_; }
    // Whether it is still running (false once it has ended on its own).
    bool Running() {
        if (spawned_ && !ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return spawned_ && !ended_;
    }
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
        return Wait(seconds);
    }
    // Waits for its end; the exit status, or -1 when it did not end in time
    // or ended by a signal.
    int Wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!ended_ && std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_)
                ended_ = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended_) {
            AppendStacks();
            return -1;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    // A child that did not end in time: where each of its threads waits, if a
    // debugger is at hand, goes after its output, so a hang seen only on a
    // loaded CI machine can be read from the log.
    void AppendStacks() const {
        if (access("/usr/bin/gdb", X_OK) != 0) return;
        const std::string command = "timeout -k 5 60 /usr/bin/gdb -p " + std::to_string(pid_) +
                                    " -batch -nx -ex 'thread apply all bt' >>'" + output_ +
                                    "' 2>&1";
        std::ofstream(output_, std::ios::app) << "\n--- still running; its threads:\n";
        [[maybe_unused]] const int status = std::system(command.c_str());
    }

    std::string output_;
    pid_t pid_ = -1;
    bool spawned_ = false;
    bool ended_ = false;
    int status_ = 0;
};

}  // namespace Vantorin
