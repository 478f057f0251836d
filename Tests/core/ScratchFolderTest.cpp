#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestPaths.h"

namespace Vantorin {
namespace {

// What the tests write for a moment lies inside their own build, not in the
// machine's shared /tmp: the tests of two builds running at once write no
// file of the other's, and a run leaves nothing behind there.
TEST(ScratchFolderTest, TestsWriteTheirFilesInsideTheirBuild) {
    const std::string build =
        std::filesystem::path(TestPaths::kProgram).parent_path().string() + "/";
    for (const std::string& folder :
         {::testing::TempDir(), std::filesystem::temp_directory_path().string()})
        EXPECT_EQ(folder.rfind(build, 0), 0u) << folder << " is outside " << build;
}

}  // namespace
}  // namespace Vantorin
