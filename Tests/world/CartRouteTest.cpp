#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "AssertRecorder.h"
#include "TrainFixture.h"
#include "world/Industry.h"
#include "world/Pathway.h"
#include "world/Transportable.h"

namespace Vantorin {
namespace {

// A cart of no kind that writes down the resources it passes.
class RecordingCart : public Cart {
public:
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void HandleMessage(Message*) override {}
    void OnPassResource(Resource* resource) override {
        passed.push_back(resource);
        if (onPass) onPass(resource);
    }
    std::vector<Resource*> passed;
    std::function<void(Resource*)> onPass;
};

class CartRouteTest : public TrainFixture {
protected:
    GameObject* Placed(GameObject* planet, const char* file, float angle) {
        GameObject* building = Make(file, Vector3(0.0f, -400.0f, 0.0f));
        Select(building);
        Place(building, planet, angle);
        return building;
    }
};

TEST_F(CartRouteTest, OneLongStepGoesAsFarAsManyShortOnes) {
    const std::vector<GameObject*> planets =
        Row({Vector3(0, 0, 0), Vector3(400, 0, 0), Vector3(400, 400, 0)});
    Train* longSteps = MakeTrain(planets[0], planets[1]);
    Train* shortSteps = MakeTrain(planets[0], planets[1]);
    for (Train* train : {longSteps, shortSteps}) {
        train->AddDestination(planets[2]->GetHandle());
        train->AddDestination(planets[1]->GetHandle());
    }
    // Over both planets' rims and rails.
    longSteps->FollowPath(1500.0f);
    for (int k = 0; k < 1500; ++k) shortSteps->FollowPath(1.0f);
    EXPECT_EQ(longSteps->GetNext(), shortSteps->GetNext());
    EXPECT_EQ(longSteps->GetPlace().onPlanet, shortSteps->GetPlace().onPlanet);
    EXPECT_NEAR(longSteps->GetPlace().progress, shortSteps->GetPlace().progress, 2e-3f);
    EXPECT_EQ(longSteps->GetDestinations(), shortSteps->GetDestinations());
    EXPECT_NE(longSteps->GetNext(), planets[0]->GetHandle());
}

TEST_F(CartRouteTest, PassingTheBottomOfAStackHandsOnTheWholeStackBottomFirst) {
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f);
    std::vector<GameObject*> stack;
    for (int k = 0; k < 3; ++k) stack.push_back(Placed(planet, "Objects/Industry.kvd", 0.5f));
    GameObject* house = Placed(planet, "Objects/Housing.kvd", 2.0f);
    ASSERT_EQ(PlanetIn(planet)->GetResources().Size(), 2);
    RecordingCart cart;
    cart.Next() = planet->GetHandle();
    // From 1.0 down by 0.5: the stack at 0.5 is at the step's end, not passed.
    cart.PassResources(1.0f, 0.5f);
    EXPECT_TRUE(cart.passed.empty());
    cart.PassResources(1.0f, 0.6f);
    const std::vector<Resource*> bottomFirst = {ResourceIn(stack[0]), ResourceIn(stack[1]),
                                                ResourceIn(stack[2])};
    EXPECT_EQ(cart.passed, bottomFirst);
    // A full turn passes the house too, in the planet's order.
    cart.passed.clear();
    cart.PassResources(1.0f, 6.28f);
    ASSERT_EQ(cart.passed.size(), 4u);
    EXPECT_EQ(cart.passed[3], ResourceIn(house));
}

// A cart passes the resources as they stand when it passes: moved, taken
// off, put back, and changed by a resource's handler in the middle of a
// pass.
TEST_F(CartRouteTest, ACartPassesTheResourcesWhereTheyStandNow) {
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f);
    Resource* first = ResourceIn(Placed(planet, "Objects/Housing.kvd", 2.0f));
    Resource* second = ResourceIn(Placed(planet, "Objects/Housing.kvd", 4.0f));
    Resource* third = ResourceIn(Placed(planet, "Objects/Housing.kvd", 2.4f));
    IntrusiveList<Resource>& resources = PlanetIn(planet)->GetResources();
    ASSERT_EQ(resources.Size(), 3);
    RecordingCart cart;
    cart.Next() = planet->GetHandle();
    // From 2.5 down to 1.5.
    const auto pass = [&cart] {
        cart.passed.clear();
        cart.PassResources(2.5f, 1.0f);
        return cart.passed;
    };
    EXPECT_EQ(pass(), (std::vector<Resource*>{first, third}));
    second->SetAngle(2.2f);
    EXPECT_EQ(pass(), (std::vector<Resource*>{first, second, third}));
    resources.Remove(first);
    EXPECT_EQ(pass(), (std::vector<Resource*>{second, third}));
    resources.PushBack(first);
    EXPECT_EQ(pass(), (std::vector<Resource*>{second, third, first}));
    // The second's handler moves the third away and the first's back.
    cart.onPass = [&](Resource* passed) {
        if (passed != second) return;
        third->SetAngle(4.0f);
        first->SetAngle(2.0f);
    };
    EXPECT_EQ(pass(), (std::vector<Resource*>{second, first}));
    // ... and takes the third off the planet.
    third->SetAngle(2.4f);
    cart.onPass = [&](Resource* passed) {
        if (passed == second) resources.Remove(third);
    };
    EXPECT_EQ(pass(), (std::vector<Resource*>{second, first}));
}

TEST_F(CartRouteTest, ARouteOverADestroyedPlanetDropsItAndARailThatWentStrandsTheCart) {
    const std::vector<GameObject*> planets =
        Row({Vector3(0, 0, 0), Vector3(400, 0, 0), Vector3(400, 400, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    train->AddDestination(planets[2]->GetHandle());
    train->AddDestination(planets[1]->GetHandle());
    ASSERT_TRUE(train->AddCart(MakeCart()->GetId()));
    Cart* cart = &*train->GetCarts().Begin();

    // The middle planet goes while both circle the first: each drops it when
    // it would leave, and none follows its missing pathway.
    const Handle<GameObject> middle = planets[1]->GetHandle();
    planets[1]->Destroy();
    factory_.Update();
    AssertRecorder recorder;
    for (Cart* each : {static_cast<Cart*>(train), cart}) {
        each->FollowPath(600.0f);
        EXPECT_NE(each->GetNext(), middle);
        EXPECT_FALSE(std::isnan(each->GetPlace().progress));
    }
    // Nothing left to go to but where they are: they circle it.
    EXPECT_EQ(train->GetNext(), planets[0]->GetHandle());
    EXPECT_EQ(cart->GetDestinations(), train->GetDestinations());

    // A train on the rail towards a planet that goes stays where it is,
    // reporting it once.
    const std::vector<GameObject*> pair = Row({Vector3(0, 2000, 0), Vector3(400, 2000, 0)});
    Train* riding = MakeTrain(pair[0], pair[1]);
    while (riding->GetPlace().onPlanet) riding->FollowPath(1.0f);
    pair[1]->Destroy();
    factory_.Update();
    const CartPlace before = riding->GetPlace();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(riding->FollowPath(50.0f), nullptr);
    EXPECT_FLOAT_EQ(riding->GetPlace().progress, before.progress);
    if (VANTORIN_DEVELOPMENT) {
        size_t reports = 0;
        for (const auto& report : recorder.Reports())
            if (report.message == "Cannot move on path that does not exist.") ++reports;
        EXPECT_EQ(reports, 1u);
    }
    Frames(3);
}

// A cart circling with nothing left on its route whose planet then goes has
// no front to look up: it stays where it is, reporting it once.
TEST_F(CartRouteTest, ACartWithAnEmptyRouteWhosePlanetGoesStaysWhereItIs) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    train->GetDestinations().clear();
    planets[0]->Destroy();
    factory_.Update();
    AssertRecorder recorder;
    const CartPlace before = train->GetPlace();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(train->FollowPath(50.0f), nullptr);
    EXPECT_FLOAT_EQ(train->GetPlace().progress, before.progress);
    EXPECT_TRUE(train->GetDestinations().empty());
    if (VANTORIN_DEVELOPMENT) {
        size_t reports = 0;
        for (const auto& report : recorder.Reports())
            if (report.message == "Cannot move on path that does not exist.") ++reports;
        EXPECT_EQ(reports, 1u);
    }
}

// What a cart found on an object is found again when the object's
// components change: a locomotive whose Train is taken out and deleted
// while its cart rides is no longer asked for the speed (the sanitizers see
// any read of the freed one), so the cart stands still.
TEST_F(CartRouteTest, ACartDoesNotReadATrainTakenOutOfItsObject) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    GameObject* cart = MakeCart();
    ASSERT_TRUE(train->AddCart(cart->GetId()));
    Frames(10);
    const Vector3 before = PositionOf(cart);
    Frames(1);
    EXPECT_NE(PositionOf(cart), before) << "it rides while its train is there";
    delete train->GetOwner()->RemoveComponent(Train::kTypeName);
    const Vector3 stood = PositionOf(cart);
    Frames(10);
    EXPECT_EQ(PositionOf(cart), stood);
}

TEST_F(CartRouteTest, ARouteOverCirclesWithoutSizeEnds) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)}, 0.0f);
    Train* train = MakeTrain(planets[0], planets[1]);
    train->AddDestination(planets[1]->GetHandle());
    AssertRecorder recorder;
    train->FollowPath(1.0e6f);
    train->FollowPath(1.0f);
    EXPECT_FALSE(std::isnan(train->GetPlace().progress));
}

TEST_F(CartRouteTest, ATrainAtTheEndOfItsRoutePicksANeighbourByPlanetNumber) {
    // A star: the middle planet joined to four others.
    std::vector<GameObject*> planets = {MakePlanet(Vector3(), 80, 80)};
    const Vector3 around[] = {Vector3(500, 0, 0), Vector3(0, 500, 0), Vector3(-500, 0, 0),
                              Vector3(0, -500, 0)};
    for (const Vector3& at : around) {
        planets.push_back(MakePlanet(at, 80, 80));
        PlanetIn(planets[0])->CreatePath(PlanetIn(planets.back()));
    }
    // The table holds the planet itself and its four neighbours; the draw k
    // picks the k-th by ascending number, the planet itself first.
    std::vector<int> ids;
    for (const PathwaysPair& entry : PlanetIn(planets[0])->GetPaths()) ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    for (int draw = 0; draw < 5; ++draw) {
        Train* train = MakeTrain(planets[1], planets[0]);
        ScriptedRandom random({draw});
        train->OnArrive();
        ASSERT_EQ(train->GetDestinations().size(), 2u);
        GameObject* picked = train->GetDestinations().back().Get();
        EXPECT_EQ(PlanetIn(picked)->GetId(), ids[draw]) << draw;
    }
    // A pick whose far planet is gone counts as the planet itself.
    planets[4]->Destroy();
    factory_.Update();
    for (int draw = 0; draw < 5; ++draw) {
        if (PlanetIn(planets[0])->GetPaths().at(ids[draw]).pathway != nullptr) continue;
        Train* train = MakeTrain(planets[1], planets[0]);
        ScriptedRandom random({draw});
        train->OnArrive();
        EXPECT_EQ(train->GetDestinations().back(), planets[0]->GetHandle());
    }
}

TEST_F(CartRouteTest, TrainsAndCartsGoInAnyOrder) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    // Carts older and younger than the train, all coupled, every object
    // destroyed at once.
    GameObject* older = MakeCart();
    Train* train = MakeTrain(planets[0], planets[1]);
    GameObject* younger = MakeCart();
    ASSERT_TRUE(train->AddCart(older->GetId()));
    ASSERT_TRUE(train->AddCart(younger->GetId()));
    Frames(30);
    Restart();

    // A middle cart with a worker aboard goes on a rail.
    const std::vector<GameObject*> again = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    GameObject* house = Placed(again[0], "Objects/Housing.kvd", 1.0f);
    GameObject* industry = Placed(again[1], "Objects/Industry.kvd", 1.0f);
    Train* second = MakeTrain(again[0], again[1]);
    std::vector<GameObject*> carts;
    for (int k = 0; k < 3; ++k) {
        carts.push_back(MakeCart());
        ASSERT_TRUE(second->AddCart(carts.back()->GetId()));
    }
    std::vector<uint32_t> cartIds;
    for (GameObject* cart : carts) cartIds.push_back(cart->GetId());
    // Round the house's planet until a cart has the worker.
    Transportable* worker = ResourceIn(house)->GetTransportable();
    for (int k = 0; k < 600 && worker->GetHolder() == ResourceIn(house); ++k) Frames(1);
    ASSERT_NE(worker->GetHolder(), ResourceIn(house));
    GameObject* carrying = worker->GetHolder()->GetOwner();
    while (Cart::Of(carrying)->GetPlace().onPlanet) Frames(1);
    // The industry goes while the worker rides to it, then the carrying cart.
    industry->Destroy();
    factory_.Update();
    Frames(2);
    carrying->Destroy();
    factory_.Update();
    Frames(2);
    EXPECT_EQ(second->GetCarts().Size(), 2);
    EXPECT_FLOAT_EQ(second->GetCurrentSpeed(), second->GetSpeed());
    Frames(120);
    // Then the planet ahead of the train.
    again[1]->Destroy();
    factory_.Update();
    Frames(120);
    second->GetOwner()->Destroy();
    factory_.Update();
    Frames(2);
    for (uint32_t id : cartIds)
        if (GameObject* cart = Handle<GameObject>(id, nullptr).Get()) {
            EXPECT_EQ(Cart::Of(cart)->GetCoupledTrain(), nullptr);
        }
    Frames(2);
}

}  // namespace
}  // namespace Vantorin
