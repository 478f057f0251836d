/*
 * Checks how an assert report is worded, what AssertReport passes to a listener and returns, how
 * an open dialog affects other threads, and how FilePath splits a path. The wording tests call
 * FormatAssertReport directly through a small variadic helper, while the others raise reports
 * through AssertReport with an AssertRecorder alive to collect them. The dialog test also swaps
 * the global policy and asker, and puts both back before its checks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "AssertRecorder.h"
#include "core/Assert.h"
#include "core/FilePath.h"

namespace Vantorin {
namespace {

std::string Report(int level, const char* condition, const char* path, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatAssertReport(12, level, condition, path, format, args);
    va_end(args);
    return text;
}

TEST(AssertTest, ReportTextByLevel) {
    EXPECT_EQ(Report(0, "a == b", "Source/core/Foo.cpp", nullptr),
              "WARNING @ Foo.cpp, line 12: (a == b)\n");
    EXPECT_EQ(Report(1, "x", "C:\\src\\Bar.h", "value %d", 7),
              "ERROR @ Bar.h, line 12: (x)\n --> value 7\n");
    EXPECT_EQ(Report(2, "x", "Baz", nullptr), "CRASHING... DO NOT IGNORE! Baz, line 12: (x)\n");
    EXPECT_EQ(Report(5, "x", "Baz", nullptr), "Baz, line 12: (x)\n");
    // A condition holding '%' is printed literally.
    EXPECT_EQ(Report(1, "distance % info_.blockSize != 0", "P.cpp", nullptr),
              "ERROR @ P.cpp, line 12: (distance % info_.blockSize != 0)\n");
}

TEST(AssertTest, LongMessageIsCut) {
    const std::string longText(5000, 'z');
    const std::string text = Report(1, "x", "F.cpp", "%s", longText.c_str());
    // Of the 5000 characters 2047 are kept; the last 1 is the newline that ends the report.
    EXPECT_EQ(text.size(), std::string("ERROR @ F.cpp, line 12: (x)\n --> ").size() + 2047 + 1);
}

TEST(AssertTest, ListenerSeesReportsAndWarningsReturnFalse) {
    AssertRecorder recorder;
    EXPECT_FALSE(AssertReport(3, 0, "cond", "dir/File.cpp", "n=%d", 4));
    EXPECT_FALSE(AssertReport(4, 1, "cond", "dir/File.cpp"));
    ASSERT_EQ(recorder.Count(), 2u);
    EXPECT_EQ(recorder.Reports()[0].message, "n=4");
    EXPECT_EQ(recorder.Reports()[0].file, "File.cpp");
    EXPECT_EQ(recorder.Reports()[1].message, "");
}

// A report's question blocks only the thread that raised it: another thread
// (the network thread) reports and goes on while the dialog is open.
TEST(AssertTest, AnOpenDialogBlocksOnlyItsOwnThread) {
    AssertRecorder recorder;
    SetAssertPolicy(AssertPolicy::Dialog);
    std::promise<void> dialogOpen;
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    // A plain bool is enough: it is cleared before dialogOpen is set, and the second thread starts
    // only after that promise has been waited for.
    bool first = true;
    AssertAsker previous = SetAssertAsker([&](const char*, const char*) {
        if (first) {
            first = false;
            dialogOpen.set_value();
            answered.wait();
        }
        return 2;  // Ignore
    });
    std::thread asking([] { AssertReport(1, 1, "first", "A.cpp", "waits for an answer"); });
    dialogOpen.get_future().wait();
    auto other = std::async(std::launch::async, [] {
        AssertReport(2, 0, "second", "B.cpp", "a warning");
        return AssertReport(3, 1, "third", "B.cpp", "an error");
    });
    // The wait is bounded, so a blocked second thread gives false here instead of hanging the
    // test.
    const bool finished = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The answer and the join come before ASSERT_TRUE, which returns on failure: destroying a
    // std::thread that is still joinable ends the program.
    answer.set_value();
    asking.join();
    // The asker holds references to this test's locals, so it must be replaced before they go out
    // of scope.
    SetAssertAsker(std::move(previous));
    SetAssertPolicy(AssertPolicy::Continue);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(other.get());
    EXPECT_EQ(recorder.Count(), 3u);
}

TEST(FilePathTest, Splits) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* extension;
    };
    // The directory keeps its last separator and the extension starts at the last dot, so
    // "c.tar.gz" gives "c.tar" and ".gz", and the three parts joined give the path again.
    const Case cases[] = {
        {"Assets/Textures/grass.dds", "Assets/Textures/", "grass", ".dds"},
        {"a\\b\\c.tar.gz", "a\\b\\", "c.tar", ".gz"},
        {"plain", "", "plain", ""},
        {"dir/noext", "dir/", "noext", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const FilePath path(c.path);
        EXPECT_EQ(path.fullPath_, c.path);
        EXPECT_EQ(path.directory_, c.directory) << c.path;
        EXPECT_EQ(path.name_, c.name) << c.path;
        EXPECT_EQ(path.extension_, c.extension) << c.path;
    }
}

}  // namespace
}  // namespace Vantorin
