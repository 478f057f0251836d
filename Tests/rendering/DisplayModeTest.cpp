#include <gtest/gtest.h>

#include "rendering/DisplayMode.h"

namespace Vantorin {
namespace {

std::string Names(const std::list<DisplayMode>& modes) {
    std::string text;
    for (const DisplayMode& mode : modes) text += (text.empty() ? "" : " ") + mode.name;
    return text;
}

TEST(DisplayModeTest, SortKeepsModesThatDoNotPrecedeEachOtherInTheirOrder) {
    struct Case {
        std::vector<std::pair<int, int>> enumerated;
        const char* sorted;
    };
    const Case cases[] = {
        // Neither comes before the other: the enumeration order stays.
        {{{1280, 720}, {1024, 768}}, "1280x720 1024x768"},
        {{{1024, 768}, {1280, 720}}, "1024x768 1280x720"},
        // The same size at several refresh rates or depths: one mode.
        {{{800, 600}, {800, 600}, {800, 600}}, "800x600"},
        {{{1920, 1080}, {800, 600}, {1024, 768}, {800, 600}, {1920, 1080}},
         "800x600 1024x768 1920x1080"},
        // A platform that lists its modes largest first.
        {{{1920, 1200},
          {1680, 1050},
          {1280, 1024},
          {1280, 1024},
          {1024, 768},
          {800, 600},
          {640, 480}},
         "640x480 800x600 1024x768 1280x1024 1680x1050 1920x1200"},
        // One record a size, even with a mode between two of one size that
        // neither precedes.
        {{{1280, 720}, {1024, 768}, {1280, 720}}, "1280x720 1024x768"},
        // What SDL lists for one display: each size at two rates.
        {{{1280, 1024}, {1280, 1024}, {1280, 720}, {1024, 768}, {1024, 768}},
         "1024x768 1280x1024 1280x720"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::list<DisplayMode> modes;
        for (const auto& size : c.enumerated) modes.emplace_back(size.first, size.second);
        DisplayMode::SortAndMerge(modes);
        EXPECT_EQ(Names(modes), c.sorted);
    }
}

TEST(DisplayModeTest, RecordsKeepTheirIdentityAndTheFirstOfASizeSurvives) {
    std::list<DisplayMode> modes;
    modes.emplace_back(1600, 900);
    modes.emplace_back(800, 600);
    DisplayMode* first = &modes.back();
    modes.emplace_back(800, 600);
    modes.emplace_back(640, 480);
    DisplayMode::SortAndMerge(modes);
    ASSERT_EQ(Names(modes), "640x480 800x600 1600x900");
    EXPECT_EQ(&*std::next(modes.begin()), first);
    EXPECT_EQ(first->name, "800x600");
    // A later record of the size moves before the first one in the sort;
    // the first enumerated is still the one kept.
    modes.clear();
    modes.emplace_back(1280, 1024);
    modes.emplace_back(1024, 768);
    first = &modes.back();
    modes.emplace_back(1280, 720);
    modes.emplace_back(1024, 768);
    DisplayMode::SortAndMerge(modes);
    ASSERT_EQ(Names(modes), "1024x768 1280x1024 1280x720");
    EXPECT_EQ(&modes.front(), first);
    EXPECT_TRUE(DisplayMode::Precedes(DisplayMode(640, 480), DisplayMode(800, 600)));
    EXPECT_FALSE(DisplayMode::Precedes(DisplayMode(640, 600), DisplayMode(800, 600)));
}

}  // namespace
}  // namespace Vantorin
