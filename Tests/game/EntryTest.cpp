#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "TestPaths.h"
#include "game/DataFolders.h"

namespace {

bool HoldsSettings(const std::string& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename() == "Settings.txt") return true;
    return false;
}

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(access(Vantorin::TestPaths::kProgram, X_OK), 0) << Vantorin::TestPaths::kProgram;
        ASSERT_NE(mkdtemp(home_), nullptr);
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(home_, error);
    }
    char home_[27] = "/tmp/vantorin-entry-XXXXXX";
};

// Runs the program headless for a second, interrupts it and expects a clean
// exit with no report: a sanitizer build carries its own suppressions for
// the system libraries' leaks, so it runs without the tests' list.
TEST_F(EntryTest, ProgramEndsCleanlyOnInterrupt) {
    {
        // Offline: a development build would otherwise look for a server on
        // the local network.
        Vantorin::ChildProgram child(home_, "entry", {"--offline"}, {"", {"LSAN_OPTIONS"}});
        ASSERT_TRUE(child.Spawned());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(child.Running()) << "the program ended on its own:\n" << child.Output();
        // Generous: a sanitizer build on a loaded machine starts and stops slowly.
        EXPECT_EQ(child.Interrupt(150.0), 0) << child.Output();
        EXPECT_EQ(child.Output().find("Sanitizer"), std::string::npos) << child.Output();
    }
    // The settings came first and wrote their defaults on this first run.
    EXPECT_TRUE(HoldsSettings(home_));
}

// Started in a folder without the game's data, the program says where it
// looked, what is missing and how to start it, and ends before it makes
// anything: no settings written, no window.
TEST_F(EntryTest, ProgramStartedWithoutItsDataSaysWhyAndEnds) {
    const std::string empty = std::string(home_) + "/empty";
    std::filesystem::create_directory(empty);
    Vantorin::ChildProgram child(home_, "nodata", {"--offline"}, {empty, {}});
    ASSERT_TRUE(child.Spawned());
    const int status = child.Wait(60.0);
    const std::string output = child.Output();
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(status, -1) << output;
    EXPECT_NE(output.find(empty), std::string::npos) << output;
    for (const std::string& folder : Vantorin::DataFolders::Required())
        EXPECT_NE(output.find(folder), std::string::npos) << folder << "\n" << output;
    EXPECT_NE(output.find("scripts/play.sh"), std::string::npos) << output;
    EXPECT_FALSE(HoldsSettings(home_));
}

// A VANTORIN_START value the program does not know is named with the known
// ones, instead of opening the showcase.
TEST_F(EntryTest, UnknownOpeningIsReportedWithTheKnownOnes) {
    Vantorin::ChildProgram child(home_, "opening", {"--offline"},
                                 {"", {"VANTORIN_START=MainLevel"}});
    ASSERT_TRUE(child.Spawned());
    EXPECT_EQ(child.Wait(60.0), 2) << child.Output();
    const std::string output = child.Output();
    EXPECT_NE(output.find("\"MainLevel\""), std::string::npos) << output;
    for (const char* known : {"Showcase", "TestScreen", "MatchScreen", "MainLevel1"})
        EXPECT_NE(output.find(known), std::string::npos) << known << "\n" << output;
    EXPECT_FALSE(HoldsSettings(home_));
}

// A start value the program cannot use is named and ends the run at once
// (status 2), before any settings are written, instead of being taken for
// something else or ignored.
TEST_F(EntryTest, StartValuesItCannotUseAreReportedAndEndTheRun) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        const char* report;
    };
    const Case cases[] = {
        {{"--offline", "--wait"}, {}, "--wait needs a value."},
        {{"--discovery-port"}, {}, "--discovery-port needs a value."},
        {{"--offline"}, {"VANTORIN_QUIT_AT=abc"}, "VANTORIN_QUIT_AT is \"abc\""},
        {{"--offline"}, {"VANTORIN_QUIT_AT=-1"}, "VANTORIN_QUIT_AT is \"-1\""},
        {{"--offline"},
         {"VANTORIN_START=Economy", "VANTORIN_ECONOMY_QUIT_AT=abc"},
         "VANTORIN_ECONOMY_QUIT_AT is \"abc\""},
        {{"--offline"}, {"VANTORIN_ASSERT=bogus"}, "Unknown VANTORIN_ASSERT value \"bogus\""},
    };
    for (const Case& c : cases) {
        Vantorin::ChildProgram child(home_, "start", c.arguments, {"", c.environment});
        ASSERT_TRUE(child.Spawned());
        EXPECT_EQ(child.Wait(60.0), 2) << c.report << "\n" << child.Output();
        EXPECT_NE(child.Output().find(c.report), std::string::npos) << child.Output();
        EXPECT_EQ(child.Output().find("Unknown option"), std::string::npos) << child.Output();
    }
    EXPECT_FALSE(HoldsSettings(home_));
}

// Runs a quit time could leave going until they are killed end: the level
// editor's step mode runs no game time, so VANTORIN_QUIT_AT counts its
// frames a default frame each; VANTORIN_ECONOMY_QUIT_AT=0, which the start
// takes as seconds like VANTORIN_QUIT_AT=0, ends the Economy screen's run
// after its first frame.
TEST_F(EntryTest, RunsAQuitTimeCouldLeaveGoingEnd) {
    struct Case {
        const char* folder;
        const char* start;
        const char* quitAt;
    };
    const Case cases[] = {
        {"held", "VANTORIN_START=LevelEditor", "VANTORIN_QUIT_AT=1"},
        {"economy", "VANTORIN_START=Economy", "VANTORIN_ECONOMY_QUIT_AT=0"},
    };
    for (const Case& c : cases) {
        Vantorin::ChildProgram child(home_, c.folder, {"--offline"},
                                     {"", {c.start, c.quitAt, "LSAN_OPTIONS"}});
        ASSERT_TRUE(child.Spawned()) << c.start;
        EXPECT_EQ(child.Wait(150.0), 0) << c.start << "\n" << child.Output();
    }
}

// A last frame that cannot be saved where VANTORIN_SCREENSHOT asks is
// reported and the run ends with status 1, as a run that could show nothing
// does, so a script waiting for the picture does not take the run for a
// success; one that is saved ends the run with status 0.
TEST_F(EntryTest, AScreenshotThatCannotBeSavedEndsTheRunWithStatusOne) {
    struct Case {
        const char* folder;
        std::string path;
        int status;
    };
    const Case cases[] = {
        {"saved", std::string(home_) + "/frame.png", 0},
        {"nofolder", std::string(home_) + "/no such folder/frame.png", 1},
        {"fulldisk", "/dev/full", 1},
    };
    for (const Case& c : cases) {
        Vantorin::ChildProgram child(
            home_, c.folder, {"--offline"},
            {"", {"VANTORIN_QUIT_AT=0", "VANTORIN_SCREENSHOT=" + c.path, "LSAN_OPTIONS"}});
        ASSERT_TRUE(child.Spawned()) << c.path;
        EXPECT_EQ(child.Wait(150.0), c.status) << c.path << "\n" << child.Output();
        const bool reported =
            child.Output().find("Could not save the screenshot " + c.path) != std::string::npos;
        EXPECT_EQ(reported, c.status != 0) << c.path << "\n" << child.Output();
    }
    std::error_code error;
    const auto saved = std::filesystem::file_size(std::string(home_) + "/frame.png", error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_GT(saved, 0u);
}

// A window system that makes no OpenGL window at all (SDL's dummy driver)
// refuses the settings' size and then the default too: both are named and
// the game ends with status 1 instead of running on with nothing to show,
// leaving the settings file as it was.
TEST_F(EntryTest, ASizeRefusedAndThenTheDefaultTooEndsTheRun) {
    const std::string text =
        "Window Width   = 9000\nWindow Height  = 20\nFullscreen     = 0\n"
        "Music Volume   = 1\nEffects Volume = 1\nBroadcast Port = 8000\n";
    const std::string folder = std::string(home_) + "/nowindow/config/Quorvel";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Settings.txt") << text;
    Vantorin::ChildProgram child(home_, "nowindow", {"--offline"},
                                 {"", {"SDL_VIDEODRIVER=dummy", "VANTORIN_QUIT_AT=0.5"}});
    ASSERT_TRUE(child.Spawned());
    EXPECT_EQ(child.Wait(120.0), 1) << child.Output();
    const std::string output = child.Output();
    for (const char* report : {"A window of 9000 x 20 could not be made: ", "; 1024 x 768 is used.",
                               "The window could not be made at 1024 x 768 either: ",
                               "No window could be shown at 1024 x 768 either; the game ends."})
        EXPECT_NE(output.find(report), std::string::npos) << report << "\n" << output;
    std::stringstream kept;
    kept << std::ifstream(folder + "/Settings.txt").rdbuf();
    EXPECT_EQ(kept.str(), text);
}

}  // namespace
