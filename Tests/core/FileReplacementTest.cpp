/*
 * Exercises FileReplacement on real files in a temporary folder. Each test writes new bytes to the
 * path GetPartialPath gives, commits, and reads the target back. Commit puts the partial file in
 * the target's place, while CommitIfChanged leaves a target that already holds the same bytes, old
 * write time included.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/FileReplacement.h"
#include "core/TempFolder.h"

namespace Vantorin {
namespace {

void WriteWhole(const std::string& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a commit can run. Binary mode keeps "\n" a single byte on every platform.
    std::ofstream(path, std::ios::binary) << text;
}

// Two saves of one file at once write partial files of their own, so
// neither writes into the other's; the one committed last is there whole.
TEST(FileReplacementTest, TwoSavesOfOneFileNeverShareAPartialFile) {
    TempFolder folder;
    const std::string path = folder.Write("Settings.txt", "old");
    FileReplacement first(path), second(path);
    ASSERT_NE(first.GetPartialPath(), second.GetPartialPath());
    // The longer text goes first, so any of its bytes left behind the shorter one would show in
    // the final read.
    WriteWhole(first.GetPartialPath(), "first, longer than the second");
    WriteWhole(second.GetPartialPath(), "second");
    EXPECT_TRUE(first.Commit());
    EXPECT_TRUE(second.Commit());
    EXPECT_EQ(folder.Read("Settings.txt"), "second");
}

TEST(FileReplacementTest, CommitIfChangedLeavesAFileThatHoldsTheSameBytes) {
    struct Case {
        const char* old;
        const char* written;
        bool touched;
    };
    const Case cases[] = {
        {"same", "same", false}, {"old", "new", true}, {"", "", false}, {"same", "same\n", true}};
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.Write("Data.kvd", c.old);
        // A day back, so a rewrite stamped with the present time cannot match it by chance.
        const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
        std::filesystem::last_write_time(path, longAgo);
        {
            // The inner scope destroys the replacement before the folder's files are counted.
            FileReplacement replacement(path);
            WriteWhole(replacement.GetPartialPath(), c.written);
            EXPECT_TRUE(replacement.CommitIfChanged()) << c.old;
        }
        EXPECT_EQ(folder.Read("Data.kvd"), c.written);
        EXPECT_EQ(std::filesystem::last_write_time(path) != longAgo, c.touched) << c.old;
        // Nothing is left beside it.
        int files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(folder.Path("")))
            ++files;
        EXPECT_EQ(files, 1) << c.old;
    }
    // A file not there yet is made.
    TempFolder folder;
    // With empty contents, a missing target must not pass for an equal one.
    FileReplacement replacement(folder.Path("New.kvd"));
    WriteWhole(replacement.GetPartialPath(), "");
    EXPECT_TRUE(replacement.CommitIfChanged());
    EXPECT_TRUE(std::filesystem::exists(folder.Path("New.kvd")));
}

}  // namespace
}  // namespace Vantorin
