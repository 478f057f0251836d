/*
 * Tests how a registry numbers paths and keeps trains on an intrusive list. Three tests build
 * their own registry on the stack, while the last one uses the registry inside the fixture's game
 * logic and clears it from there. A listed cart is linked rather than copied, so its lifetime and
 * the list's matter.
 */
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "world/Cart.h"
#include "world/TransportRegistry.h"

namespace Vantorin {
namespace {

// A cart of no kind, enough to be listed.
class ListedCart : public Cart {
public:
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    void HandleMessage(Message*) override {}
};

TEST(TransportRegistryTest, ThePathCounterStartsAtOneAndOutlivesTheLevel) {
    TransportRegistry transport;
    EXPECT_EQ(transport.GetPathCounter(), 1);
    EXPECT_EQ(transport.NextPathNumber(), 1);
    // Each call returns the counter and then advances it, so 3 is left after 1 and 2.
    EXPECT_EQ(transport.NextPathNumber(), 2);
    transport.ClearLevel();
    EXPECT_EQ(transport.GetPathCounter(), 3);
}

TEST(TransportRegistryTest, OnlyTrainsOnItsOwnListLeaveIt) {
    TransportRegistry transport;
    ListedCart train;
    ListedCart other;
    IntrusiveList<Cart> carts;
    transport.AddTrain(&train);
    carts.PushBack(&other);
    // Being on some list is not enough: `other` has to stay on `carts`.
    transport.RemoveTrain(&other);
    EXPECT_EQ(other.GetList(), &carts);
    EXPECT_EQ(transport.GetTrains().Size(), 1);
    transport.RemoveTrain(&train);
    EXPECT_TRUE(transport.GetTrains().Empty());
    carts.Remove(&other);
}

TEST(TransportRegistryTest, TrainsOutlivingTheRegistryAreUnlisted) {
    ListedCart train;
    {
        // The inner scope ends the registry first, and `train` must not keep a pointer to its dead
        // list.
        TransportRegistry transport;
        transport.AddTrain(&train);
    }
    EXPECT_EQ(train.GetList(), nullptr);
}

class TransportCounterTest : public RegistryFixture {};

TEST_F(TransportCounterTest, GameLogicMakesItsRegistryCurrentAndKeepsTheCounter) {
    EXPECT_EQ(TransportRegistry::Current(), &logic_.GetTransport());
    EXPECT_EQ(logic_.GetTransport().NextPathNumber(), 1);
    logic_.ClearLevelRegistries();
    EXPECT_EQ(logic_.GetTransport().GetPathCounter(), 2);
}

}  // namespace
}  // namespace Vantorin
