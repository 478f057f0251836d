/*
 * Runs the file search over a small folder made in the test's temp directory and checks which
 * names come back and in what order. A second test cuts file names at their first dot.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "platform/FileSearch.h"

namespace Vantorin {
namespace {

TEST(FileSearchTest, FindsRegularFilesByExtensionWithoutRegardToCase) {
    std::string folder = ::testing::TempDir() + "search/";
    mkdir(folder.c_str(), 0755);
    for (const char* name : {"b.dds", "a.DDS", "c.dds.bak", "model.bin", "ship.normal.dds"})
        std::ofstream(folder + name) << "x";
    // A directory whose name ends in .dds, to show that the search leaves folders out.
    mkdir((folder + "folder.dds").c_str(), 0755);

    // b.dds is created before a.DDS yet listed after it, so the result is sorted; c.dds.bak drops
    // out because only the end of a name counts.
    EXPECT_EQ(FileSearch::FilesWithExtension(folder, ".dds"),
              (std::vector<std::string>{"a.DDS", "b.dds", "ship.normal.dds"}));
    // The folder may also come without its slash.
    EXPECT_EQ(FileSearch::FilesWithExtension(folder.substr(0, folder.size() - 1), ".bin"),
              (std::vector<std::string>{"model.bin"}));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(FileSearch::FilesWithExtension(folder + "missing/", ".dds").empty());
}

TEST(FileSearchTest, NamesAreCutAtTheFirstDot) {
    struct Case {
        const char* file;
        const char* name;
    };
    // A name with no dot comes back whole; one that starts with a dot leaves nothing.
    const Case cases[] = {{"ship.normal.dds", "ship"},
                          {"lava.glow.fx", "lava"},
                          {"Sky.fx", "Sky"},
                          {"noext", "noext"},
                          {".hidden", ""}};
    for (const Case& c : cases) EXPECT_EQ(FileSearch::NameBeforeFirstDot(c.file), c.name) << c.file;
}

}  // namespace
}  // namespace Vantorin
