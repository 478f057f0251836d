/*
 * Follows one passenger cart as it picks up, carries, swaps and loses workers, and checks which
 * passengers it accepts when loaded from a level file. The fixture builds a planet with a house
 * and an industry, and the riding tests call OnPassResource once for each building passed, without
 * running a train. The cart's passenger, the worker's holder and the building's own slot have to
 * agree after a move, and the model name has to follow the passenger.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TrainFixture.h"
#include "world/Housing.h"
#include "world/ResourceKind.h"
#include "world/Transportable.h"

namespace Vantorin {
namespace {

// A passenger cart passing the buildings of one planet, called directly as
// the cart's circling calls it.
class PassengerCartTest : public TrainFixture {
protected:
    PassengerCartTest() {
        // The planet comes first, since Placed puts each building on planet_.
        planet_ = MakePlanet(Vector3(), 70.0f, 70.0f);
        house_ = Placed("Objects/Housing.kvd", 0.0f);
        industry_ = Placed("Objects/Industry.kvd", 2.0f);
        object_ = MakeCart();
        cart_ = object_->GetComponent<PassengerCart>();
    }
    GameObject* Placed(const char* file, float angle) {
        // Select picks the new building up and Place sets it down on the planet at the angle. The
        // callers use 0, 2, -2 and 1, so no two buildings share a spot.
        GameObject* building = Make(file, Vector3(0.0f, -400.0f, 0.0f));
        Select(building);
        Place(building, planet_, angle);
        return building;
    }
    Resource* House() { return ResourceIn(house_); }
    Resource* Works() { return ResourceIn(industry_); }
    std::string ModelName() { return object_->GetComponent<Model>()->modelName_; }

    GameObject* planet_ = nullptr;
    GameObject* house_ = nullptr;
    GameObject* industry_ = nullptr;
    GameObject* object_ = nullptr;
    PassengerCart* cart_ = nullptr;
};

TEST_F(PassengerCartTest, TakesAWaitingWorkerOfAnAcceptedTypeAndDeliversItWhereItIsWanted) {
    Transportable* worker = House()->GetTransportable();
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(ModelName(), "passengercar0");

    // Only elements accepted: the worker stays.
    cart_->acceptedTypes_ = {Transportable::ElementType};
    cart_->OnPassResource(House());
    EXPECT_EQ(cart_->GetPassenger(), nullptr);

    cart_->acceptedTypes_ = {Transportable::WorkerType};
    cart_->OnPassResource(House());
    EXPECT_EQ(cart_->GetPassenger(), worker);
    EXPECT_EQ(worker->GetHolder(), static_cast<Resource*>(cart_));
    EXPECT_EQ(House()->GetTransportable(), nullptr);
    // Bound for an industry.
    EXPECT_EQ(ModelName(), "passengercar2");

    // A house is not what it wants; an industry whose planet may produce no
    // more is not taken either.
    cart_->OnPassResource(House());
    // A budget of 0 keeps the industry from taking the worker, though its kind is wanted; the -1
    // set below lifts that, and the same pass then delivers.
    PlanetIn(planet_)->SetProductionBudget(0);
    cart_->OnPassResource(Works());
    EXPECT_EQ(cart_->GetPassenger(), worker);

    PlanetIn(planet_)->SetProductionBudget(-1);
    cart_->OnPassResource(Works());
    EXPECT_EQ(cart_->GetPassenger(), nullptr);
    EXPECT_EQ(Works()->GetTransportable(), worker);
    EXPECT_EQ(worker->GetHolder(), Works());
    EXPECT_EQ(ModelName(), "passengercar0");
}

TEST_F(PassengerCartTest, AtAWantedIndustryTheTwoSwapAtAWantedHouseNothingHappens) {
    cart_->acceptedTypes_ = {Transportable::WorkerType};
    Transportable* first = House()->GetTransportable();
    cart_->OnPassResource(House());
    ASSERT_EQ(cart_->GetPassenger(), first);

    // A second worker waits at the industry; one waits at a second house.
    GameObject* other = Placed("Objects/Housing.kvd", -2.0f);
    Transportable* second = ResourceIn(other)->GetTransportable();
    ASSERT_NE(second, nullptr);
    // Moving a worker by hand takes both ends: the old slot is cleared, the new one set and the
    // holder changed to match. With busy_ false it counts as waiting, so the cart may take it.
    ResourceIn(other)->SetTransportable(nullptr);
    Works()->SetTransportable(second);
    second->SetHolder(Works());
    second->busy_ = false;

    // Wanting houses too: a house with a waiting worker takes nobody.
    GameObject* third = Placed("Objects/Housing.kvd", 1.0f);
    // Housing joins the wanted kinds and the industry stays wanted, as the swap below shows. The
    // third house is therefore refused for the worker already waiting there, not for its kind.
    first->AddWantedKind(ResourceKind::Housing);
    cart_->OnPassResource(ResourceIn(third));
    EXPECT_EQ(cart_->GetPassenger(), first);

    cart_->OnPassResource(Works());
    EXPECT_EQ(cart_->GetPassenger(), second);
    EXPECT_EQ(Works()->GetTransportable(), first);
    EXPECT_EQ(first->GetHolder(), Works());
    EXPECT_EQ(second->GetHolder(), static_cast<Resource*>(cart_));
}

// A passenger destroyed aboard leaves the cart empty, shown empty.
TEST_F(PassengerCartTest, APassengerDestroyedAboardLeavesTheCartShownEmpty) {
    cart_->acceptedTypes_ = {Transportable::WorkerType};
    Transportable* worker = House()->GetTransportable();
    ASSERT_NE(worker, nullptr);
    cart_->OnPassResource(House());
    ASSERT_EQ(cart_->GetPassenger(), worker);
    ASSERT_EQ(ModelName(), "passengercar2");
    // The factory's Update carries the destruction out, so the checks come after it, and worker
    // must not be used from here on.
    worker->GetOwner()->Destroy();
    factory_.Update();
    EXPECT_EQ(cart_->GetPassenger(), nullptr);
    EXPECT_EQ(ModelName(), "passengercar0");
    EXPECT_FLOAT_EQ(object_->GetComponent<Model>()->glowRemaining_, 0.0f);
}

TEST_F(PassengerCartTest, ALevelOverrideReadsOnlyItsOwnEntries) {
    const std::filesystem::path level =
        std::filesystem::temp_directory_path() / "PassengerCartOverride.kvd";
    {
        // The inner block closes the stream, so the text is written out before LoadLevel opens the
        // file.
        std::ofstream file(level);
        // The first cart overrides its passenger entry and its position; the second names the
        // PassengerCart component but gives it no entries.
        file << "[Object] PassengerCart.kvd\n"
                "[Overwrite] 1\n[Component] PassengerCart\n[Passenger] ELEMENT\n"
                "[Overwrite] 1\n[Component] Transform\n[Position] 5 , 6 , 0\n"
                "[Rotation] 0 , 0 , 0\n"
                "[Overwrite] 0\n"
                "[Object] PassengerCart.kvd\n"
                "[Overwrite] 1\n[Component] PassengerCart\n"
                "[Overwrite] 0\n";
    }
    // Ids above this one belong to objects the level created, which leaves out the fixture's own
    // cart.
    const uint32_t before = factory_.GetLastId();
    EXPECT_TRUE(factory_.LoadLevel(level.string()));
    // Removed before the ASSERT below, which on failure would end the test and leave the file
    // behind.
    std::filesystem::remove(level);
    std::vector<GameObject*> carts;
    for (const Factory::ObjectPair& pair : factory_.GetObjects())
        if (pair.first > before && pair.second->GetComponent<PassengerCart>() != nullptr)
            carts.push_back(pair.second);
    ASSERT_EQ(carts.size(), 2u);
    // Relies on GetObjects giving the level's carts in file order.
    EXPECT_EQ(carts[0]->GetComponent<PassengerCart>()->GetAcceptedTypes(),
              std::set<int>{Transportable::ElementType});
    EXPECT_FLOAT_EQ(PositionOf(carts[0]).x, 5.0f);
    EXPECT_FLOAT_EQ(PositionOf(carts[0]).y, 6.0f);
    // No entry: nobody boards.
    EXPECT_TRUE(carts[1]->GetComponent<PassengerCart>()->GetAcceptedTypes().empty());
    // The shipped cart takes both.
    EXPECT_EQ(cart_->GetAcceptedTypes().size(), 2u);
}

}  // namespace
}  // namespace Vantorin
