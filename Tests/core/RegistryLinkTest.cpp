#include <gtest/gtest.h>

#include "core/RegistryLink.h"

namespace Vantorin {
namespace {

struct Roster {
    RegistryLink<Roster>::Members members_;
};

// A link follows its latest registry, leaves it when it goes, and is emptied
// by a registry that goes first.
TEST(RegistryLinkTest, ALinkKeepsItsRegistryUntilEitherGoes) {
    Roster a;
    RegistryLink<Roster> first;
    EXPECT_EQ(first.Get(), nullptr);
    first.Join(&a);
    EXPECT_EQ(first.Get(), &a);
    {
        Roster b;
        first.Join(&b);
        EXPECT_EQ(a.members_.Size(), 0);
        EXPECT_EQ(b.members_.Size(), 1);
        RegistryLink<Roster> second;
        second.Join(&b);
        EXPECT_EQ(b.members_.Size(), 2);
    }
    EXPECT_EQ(first.Get(), nullptr);
    first.Join(nullptr);
    EXPECT_EQ(first.Get(), nullptr);
    first.Join(&a);
    EXPECT_EQ(a.members_.Size(), 1);
}

}  // namespace
}  // namespace Vantorin
