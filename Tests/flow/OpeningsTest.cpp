#include "flow/Openings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace Vantorin {
namespace {

// The start values the README's table describes, the introduction's row
// ("unset, empty or `Introduction`") included.
std::vector<std::string> ReadmeOpenings() {
    std::ifstream readme(std::string(TestPaths::kSourceFolder) + "/README.md");
    std::vector<std::string> names;
    const std::string value = "| `VANTORIN_START=";
    const std::string introduction = "| `VANTORIN_START` unset, empty or `";
    std::string line;
    while (std::getline(readme, line)) {
        std::string::size_type start = std::string::npos;
        if (line.rfind(value, 0) == 0) start = value.size();
        if (line.rfind(introduction, 0) == 0) start = introduction.size();
        if (start == std::string::npos) continue;
        names.push_back(line.substr(start, line.find('`', start) - start));
    }
    return names;
}

// A screen added to the openings and not to the README's table of start
// values (or one left there after it went) shows here.
TEST(OpeningsTest, TheReadmeDescribesEveryOpeningAndNoOther) {
    std::vector<std::string> readme = ReadmeOpenings();
    std::vector<std::string> known = Openings::Names();
    ASSERT_FALSE(readme.empty());
    EXPECT_EQ(known.front(), "Introduction");
    std::sort(readme.begin(), readme.end());
    std::sort(known.begin(), known.end());
    EXPECT_EQ(readme, known);
}

TEST(OpeningsTest, OnlyTheExactNamesAreKnown) {
    struct Case {
        const char* value;
        bool known;
    };
    const Case cases[] = {
        {"", true},           {"Introduction", true}, {"MainLevel1", true}, {"Aliens", true},
        {"MainLevel", false}, {"mainlevel1", false},  {"Aliens ", false},   {" ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Openings::IsKnown(c.value), c.known) << c.value;
}

}  // namespace
}  // namespace Vantorin
