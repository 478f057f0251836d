#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "AssertRecorder.h"
#include "FakeClock.h"
#include "TrainFixture.h"
#include "combat/Selector.h"
#include "core/Connector.h"
#include "core/Math.h"
#include "input/GameControl.h"
#include "network/UpdateTrainMessage.h"
#include "physics/CollisionMessage.h"
#include "world/CartMotion.h"
#include "world/Pathway.h"
#include "world/TransportRegistry.h"

namespace Vantorin {
namespace {

class TrainTest : public TrainFixture {
protected:
    // A planet with five neighbours round it, a rail out to each, and a
    // train of carts coming in on the rail from a planet to its left.
    struct Star {
        GameObject* middle = nullptr;
        GameObject* from = nullptr;
        std::vector<GameObject*> around;
        Train* train = nullptr;
        std::vector<const Cart*> carts;
    };
    void MakeStar(Star& star, float fromDistance, int cartCount) {
        star.middle = MakePlanet(Vector3(0, 0, 0), 80.0f, 80.0f);
        star.from = MakePlanet(Vector3(-fromDistance, 0, 0), 80.0f, 80.0f);
        ASSERT_EQ(PlanetIn(star.from)->CreatePath(PlanetIn(star.middle)), 0);
        for (float degrees : {0.0f, 60.0f, 120.0f, 240.0f, 300.0f}) {
            const float angle = degrees * kDegree;
            star.around.push_back(
                MakePlanet(Vector3(450 * std::cos(angle), 450 * std::sin(angle), 0), 80.0f, 80.0f));
            ASSERT_EQ(PlanetIn(star.middle)->CreatePath(PlanetIn(star.around.back())), 0);
        }
        star.train = MakeTrain(star.from, star.middle);
        for (int k = 0; k < cartCount; ++k) {
            ASSERT_TRUE(star.train->AddCart(MakeCart()->GetId()));
            star.carts.push_back(&*star.train->GetCarts().Last());
        }
    }
    // Where on the middle planet the rail out to `to` leaves.
    float WayOut(const Star& star, GameObject* to) const {
        const PathInfo& entry = PlanetIn(star.middle)->GetPaths().at(PlanetIn(to)->GetId());
        return CartMotion::DepartureAngle(entry.pathway->GetSide(entry.reversed),
                                          Pathway::CircleOfPlanet(star.middle->GetHandle()));
    }
    // A neighbour whose way out the train, landed at `landed`, has passed
    // since; null while there is none.
    GameObject* PassedWayOut(const Star& star, float landed) const {
        const float passed = CartMotion::WrapAhead(landed - star.train->GetPlace().progress);
        GameObject* goal = nullptr;
        for (GameObject* to : star.around) {
            const float behind = CartMotion::WrapAhead(landed - WayOut(star, to));
            if (behind > 0.1f && behind < passed - 0.1f) goal = to;
        }
        return goal;
    }
};

TEST_F(TrainTest, SpeedForTheNumberOfCarts) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    struct Case {
        const char* what;
        float defaultSpeed, minimum, maximum;
        int carts;
        float speed;
    };
    const Case cases[] = {
        {"no carts", 100, 20, 150, 0, 100},
        {"sixteen carts", 100, 20, 150, 16, 20},
        {"seventeen carts, held at the minimum", 100, 20, 150, 17, 20},
        {"the minimum above the maximum wins", 100, 200, 150, 0, 200},
        {"above the maximum", 180, 20, 150, 1, 150},
    };
    for (const Case& c : cases) {
        Train* train = MakeTrain(planets[0], planets[1]);
        train->defaultSpeed_ = c.defaultSpeed;
        train->minimumSpeed_ = c.minimum;
        train->maximumSpeed_ = c.maximum;
        for (int k = 0; k < c.carts; ++k) ASSERT_TRUE(train->AddCart(MakeCart()->GetId()));
        EXPECT_FLOAT_EQ(train->GetSpeed(), c.speed) << c.what;
        if (c.carts > 0) {
            EXPECT_FLOAT_EQ(train->GetCurrentSpeed(), c.speed) << c.what;
        }
    }
}

TEST_F(TrainTest, ABoosterRaisesTheDefaultForGood) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    GameObject* booster = MakeCart("Objects/BoosterCart.kvd");
    ASSERT_TRUE(train->AddCart(booster->GetId()));
    EXPECT_FLOAT_EQ(train->defaultSpeed_, 110.0f);
    EXPECT_FLOAT_EQ(train->GetCurrentSpeed(), 105.0f);
    // The booster going leaves its boost; its share of the loss comes back.
    booster->Destroy();
    factory_.Update();
    EXPECT_FLOAT_EQ(train->GetCurrentSpeed(), 110.0f);
}

TEST_F(TrainTest, ACartCouplesBehindItsLeader) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    // Circling: 25 units further round (anticlockwise, behind).
    train->Place().progress = 1.0f;
    GameObject* first = MakeCart();
    ASSERT_TRUE(train->AddCart(first->GetId()));
    Cart* cart = Cart::Of(first);
    EXPECT_NEAR(cart->GetPlace().progress, 1.0f + 25.0f / 80.0f, 1e-5f);
    EXPECT_EQ(cart->GetTrain(), train->GetOwner()->GetHandle());
    EXPECT_EQ(cart->GetDestinations(), train->GetDestinations());
    EXPECT_EQ(cart->GetNext(), train->GetNext());

    // On a rail 10 units from its start: 15 units before it.
    train->FollowPath(10000.0f);
    while (train->GetPlace().onPlanet) train->FollowPath(1.0f);
    const Pathway::Side rail = train->GetCurrentSegment();
    const float length = std::sqrt(rail.dx * rail.dx + rail.dy * rail.dy);
    train->Place().progress = 10.0f / length;
    GameObject* second = MakeCart();
    // The first cart is the leader now; put it where the train is.
    cart->Place() = train->GetPlace();
    cart->Current() = train->GetCurrent();
    cart->Next() = train->GetNext();
    ASSERT_TRUE(train->AddCart(second->GetId()));
    EXPECT_NEAR(Cart::Of(second)->GetPlace().progress * length, -15.0f, 1e-3f);
    EXPECT_FALSE(Cart::Of(second)->GetPlace().onPlanet);
    // Only the locomotive and the last cart collide.
    EXPECT_FALSE(cart->GetBody()->collidable_);
    EXPECT_TRUE(Cart::Of(second)->GetBody()->collidable_);
}

TEST_F(TrainTest, CouplingOnAPlanetWithoutSizeIsReportedNotNaN) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    planets[0]->GetComponent<Body>()->GetShape()->SetSize(0, 0.0f);
    AssertRecorder recorder;
    GameObject* cart = MakeCart();
    ASSERT_TRUE(train->AddCart(cart->GetId()));
    EXPECT_FALSE(std::isnan(Cart::Of(cart)->GetPlace().progress));
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("has no size"));
    }
}

TEST_F(TrainTest, OnlyAFreeCartCouples) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    Train* other = MakeTrain(planets[1], planets[0]);
    GameObject* cart = MakeCart();
    AssertRecorder recorder;
    ASSERT_TRUE(train->AddCart(cart->GetId()));
    EXPECT_FALSE(other->AddCart(cart->GetId()));
    EXPECT_FALSE(train->AddCart(other->GetOwner()->GetId()));
    EXPECT_FALSE(train->AddCart(planets[0]->GetId()));
    EXPECT_EQ(other->GetCarts().Size(), 0);
    EXPECT_EQ(train->GetCarts().Size(), 1);
}

// A carried cart dropped on a train is coupled and leaves the mouse; one the
// train refuses (here: still on another list) stays carried, not lost
// between the mouse, the train and the HUD.
TEST_F(TrainTest, ACarriedCartTheTrainRefusesStaysOnTheMouse) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    GameObject* cart = MakeCart();
    Resource::PickUpCart(*cart, cursor_);
    ASSERT_TRUE(ResourceIn(cart)->IsHeld());
    IntrusiveList<Cart> elsewhere;
    elsewhere.PushBack(Cart::Of(cart));
    {
        AssertRecorder quiet;
        Resource::AddCartToTrain(*cart, train->GetOwner());
    }
    EXPECT_TRUE(ResourceIn(cart)->IsHeld());
    EXPECT_FALSE(ResourceIn(cart)->IsPlaced());
    EXPECT_EQ(Economy().GetResourcesOnMouse(), 1);
    EXPECT_EQ(train->GetCarts().Size(), 0);
    elsewhere.Remove(Cart::Of(cart));

    Resource::AddCartToTrain(*cart, train->GetOwner());
    EXPECT_FALSE(ResourceIn(cart)->IsHeld());
    EXPECT_TRUE(ResourceIn(cart)->IsPlaced());
    EXPECT_EQ(Economy().GetResourcesOnMouse(), 0);
    EXPECT_EQ(train->GetCarts().Size(), 1);
}

TEST_F(TrainTest, TrainsJoinTheTransportRegistryAndLeaveIt) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    MakeCart();
    EXPECT_EQ(logic_->GetTransport().GetTrains().Size(), 1);
    EXPECT_EQ(&*logic_->GetTransport().GetTrains().Begin(), train);
    train->GetOwner()->Destroy();
    factory_.Update();
    EXPECT_TRUE(logic_->GetTransport().GetTrains().Empty());
}

TEST_F(TrainTest, ACartLightsTheSparkleItOwnsNowWhileCirclingAndPutsItOutOnTheRail) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    GameObject* object = MakeCart();
    ASSERT_TRUE(train->AddCart(object->GetId()));
    const Cart* cart = Cart::Of(object);
    Connector* connector = object->GetComponent<Connector>();
    ASSERT_GE(connector->GetOwned().size(), 2u);
    // The second owned object swapped for a fresh sparkle written the other
    // way: the next step writes the new one.
    auto swapIn = [&](bool emitting) {
        GameObject* sparkle = Make("Objects/CartSparkle.kvd", Vector3());
        sparkle->GetComponent<Sparkle>()->emitting_ = emitting;
        connector->GetOwned()[1].object_ = sparkle->GetHandle();
        return sparkle->GetComponent<Sparkle>();
    };
    const Sparkle* first = connector->GetOwned()[1].object_->GetComponent<Sparkle>();
    Frames(1);
    ASSERT_TRUE(cart->GetPlace().onPlanet);
    EXPECT_TRUE(first->emitting_);
    const Sparkle* circling = swapIn(false);
    Frames(1);
    ASSERT_TRUE(cart->GetPlace().onPlanet);
    EXPECT_TRUE(circling->emitting_);
    for (int frame = 0; frame < 2000 && cart->GetPlace().onPlanet; ++frame) Frames(1);
    ASSERT_FALSE(cart->GetPlace().onPlanet);
    EXPECT_FALSE(circling->emitting_);
    const Sparkle* riding = swapIn(true);
    Frames(1);
    ASSERT_FALSE(cart->GetPlace().onPlanet);
    EXPECT_FALSE(riding->emitting_);
    EXPECT_TRUE(first->emitting_) << "a sparkle no longer owned stays as it was written";
}

TEST_F(TrainTest, AnUpdateForThePlanetAheadSetsTheSpeedAndOthersLeaveIt) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    train->Place().progress = 1.0f;
    struct Case {
        const char* what;
        GameObject* planet;
        float progress;
        float speed;
    };
    const Case cases[] = {
        {"another planet", planets[1], 0.0f, 100.0f},
        {"the sender is behind", planets[0], 0.5f, 110.0f},
        {"the sender is ahead", planets[0], 1.5f, 90.0f},
        {"ahead across the wrap", planets[0], -kPi - 1.5f, 90.0f},
    };
    for (const Case& c : cases) {
        train->speed_ = 100.0f;
        UpdateTrainMessage message;
        message.planet_ = c.planet->GetHandle();
        message.progress_ = c.progress;
        train->HandleMessage(&message);
        EXPECT_FLOAT_EQ(train->GetCurrentSpeed(), c.speed) << c.what;
    }
}

TEST_F(TrainTest, OnlyTheServerSendsUpdatesAtMostEveryHalfSecond) {
    FakeClock clock;
    auto twoSeconds = [&](Train* train) {
        const int before = train->GetUpdatesSent();
        for (int k = 0; k < 120; ++k) {
            clock.Advance(1.0 / 60.0);
            Frames(1);
        }
        return train->GetUpdatesSent() - before;
    };
    // Offline: none.
    std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    EXPECT_EQ(twoSeconds(MakeTrain(planets[0], planets[1])), 0);

    // As the server (its network thread serving nobody).
    factory_.DestroyAll();
    NetworkOptions options;
    options.server = true;
    offline_.Restart(options);
    ASSERT_EQ(offline_.GetNetwork().GetMode(), Network::Server);
    planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    const int appliedBefore = offline_.GetNetwork().GetCounters().applied;
    const float speed = train->GetCurrentSpeed();
    // One update each half second, never two in one.
    const int sent = twoSeconds(train);
    EXPECT_GE(sent, 3);
    EXPECT_LE(sent, 4);
    // Applied on the server too, as every action the server sends is; but
    // the train is the one the update describes, not one following it: it
    // keeps its speed (it once took its own update for a sender level with
    // it and slowed to 90).
    EXPECT_EQ(offline_.GetNetwork().GetCounters().applied - appliedBefore, sent);
    EXPECT_FLOAT_EQ(train->GetCurrentSpeed(), speed);
    // The serving thread reads this test's clock: it ends before the clock.
    Restart();
}

TEST_F(TrainTest, TheFirstWhistleAfterFifteenSecondsThenEightToThirty) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    // Only the events run: nothing else draws random numbers.
    core_.RemoveAllSystems();
    core_.AddSystem(&events_);
    ScriptedRandom random({0, kRandomMax, kRandomMax / 2});
    std::vector<float> whistles;
    float interval = train->GetWhistleTimer().GetInterval();
    EXPECT_FLOAT_EQ(interval, 15.0f);
    for (int frame = 0; frame < 60 * 70; ++frame) {
        Frames(1);
        const float now = train->GetWhistleTimer().GetInterval();
        if (now == interval) continue;
        whistles.push_back(core_.GetGameTime());
        interval = now;
    }
    // Whistles at 15, 15 + 8 and 15 + 8 + 30 s; the wait after is 8 + 11.
    ASSERT_EQ(whistles.size(), 3u);
    EXPECT_NEAR(whistles[0], 15.0f, 0.05f);
    EXPECT_NEAR(whistles[1], 23.0f, 0.05f);
    EXPECT_NEAR(whistles[2], 53.0f, 0.1f);
    EXPECT_NEAR(interval, 8.0f + 22.0f * float(kRandomMax / 2) / kRandomMax, 1e-4f);
}

TEST_F(TrainTest, TheHeroTrainSoundsByItsExactFileName) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    struct Case {
        const char* file;
        const char* engine;
        const char* whistle;
    };
    const Case cases[] = {{"Objects/HeroTrain.kvd", "HeroEngine", "HeroWhistle"},
                          {"Objects/Train.kvd", "TrainEngine", "TrainWhistle"},
                          {"Objects/../Objects/HeroTrain.kvd", "TrainEngine", "TrainWhistle"}};
    for (const Case& c : cases) {
        Train* train = MakeTrain(planets[0], planets[1], c.file);
        ASSERT_NE(train, nullptr) << c.file;
        EXPECT_STREQ(train->GetEngineSound(), c.engine) << c.file;
        EXPECT_STREQ(train->GetWhistleSound(), c.whistle) << c.file;
    }
}

}  // namespace
}  // namespace Vantorin

namespace Vantorin {
namespace {

TEST_F(TrainTest, AClickOnAPlanetRoutesTheSelectedTrainThere) {
    const std::vector<GameObject*> planets =
        Row({Vector3(0, 0, 0), Vector3(400, 0, 0), Vector3(800, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    Selector* selector = cursor_->GetComponent<Selector>();
    auto touch = [&](GameObject* planet) {
        CollisionMessage contact;
        contact.handles_[0] = planet->GetHandle();
        contact.handles_[1] = cursor_->GetHandle();
        PlanetIn(planet)->HandleMessage(&contact);
    };
    // Nothing selected, or select not held: nothing happens.
    touch(planets[2]);
    selector->selected_ = train->GetOwner()->GetHandle();
    touch(planets[2]);
    EXPECT_EQ(train->GetDestinations().size(), 1u);

    Press(GameControl::Select);
    // The planet it circles: a red flash, the route and the selection as
    // they were.
    touch(planets[0]);
    EXPECT_EQ(train->GetDestinations().size(), 1u);
    EXPECT_EQ(selector->selected_, train->GetOwner()->GetHandle());
    // Two planets on: each leg's planet is queued in place of what was
    // queued after the planet it circles, the selection cleared.
    touch(planets[2]);
    ASSERT_EQ(train->GetDestinations().size(), 2u);
    EXPECT_EQ(train->GetDestinations()[0], planets[1]->GetHandle());
    EXPECT_EQ(train->GetDestinations().back(), planets[2]->GetHandle());
    EXPECT_FALSE(selector->selected_.IsValid());
}

// A clicked route is driven: the train, with a cart behind it, circling the
// hub P of P-F, P-A, A-Z (a chain off a star) and heading for F, is sent to
// Z; round a ring of four, heading for one neighbour, to the other. Each
// gets there, and its cart with it, without going first where it was
// heading (the route was once queued after that pick, so it could not be
// followed and was dropped on the way).
TEST_F(TrainTest, AClickedRouteIsDrivenOnAChainAndRoundARing) {
    struct Case {
        const char* what;
        std::vector<Vector3> points;
        std::vector<std::pair<int, int>> paths;
        int heading;
        int clicked;
    };
    const Case cases[] = {
        {"chain",
         {Vector3(0, 0, 0), Vector3(0, 450, 0), Vector3(450, 0, 0), Vector3(900, 0, 0)},
         {{0, 1}, {0, 2}, {2, 3}},
         1,
         3},
        {"ring",
         {Vector3(0, 0, 0), Vector3(450, 0, 0), Vector3(450, 450, 0), Vector3(0, 450, 0)},
         {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
         1,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Selector* selector = cursor_->GetComponent<Selector>();
        std::vector<GameObject*> planets;
        for (const Vector3& at : c.points) planets.push_back(MakePlanet(at, 80.0f, 80.0f));
        for (const auto& path : c.paths)
            ASSERT_EQ(PlanetIn(planets[path.first])->CreatePath(PlanetIn(planets[path.second])), 0);
        Train* train = MakeTrain(planets[0], planets[c.heading]);
        GameObject* cart = MakeCart();
        ASSERT_TRUE(train->AddCart(cart->GetId()));
        Frames(30);
        ASSERT_EQ(train->GetNext(), planets[0]->GetHandle());

        selector->selected_ = train->GetOwner()->GetHandle();
        Press(GameControl::Select);
        CollisionMessage contact;
        contact.handles_[0] = planets[c.clicked]->GetHandle();
        contact.handles_[1] = cursor_->GetHandle();
        PlanetIn(planets[c.clicked])->HandleMessage(&contact);
        Lift(GameControl::Select);
        EXPECT_FALSE(selector->selected_.IsValid());

        const Handle<GameObject> goal = planets[c.clicked]->GetHandle();
        const Handle<GameObject> pick = planets[c.heading]->GetHandle();
        bool trainThere = false, cartThere = false, picked = false;
        for (int frame = 0; frame < 60 * 60 && !(trainThere && cartThere); ++frame) {
            Frames(1);
            trainThere = trainThere || (train->GetNext() == goal && train->GetPlace().onPlanet);
            const Cart* carried = Cart::Of(cart);
            cartThere = cartThere || (carried->GetNext() == goal && carried->GetPlace().onPlanet);
            picked = picked || (!trainThere && train->GetNext() == pick);
        }
        EXPECT_TRUE(trainThere);
        EXPECT_TRUE(cartThere);
        EXPECT_FALSE(picked);
        Restart();
    }
}

// A new route whose way out of the planet the train circles lies behind
// the train (it passed it since it landed) sends the train once more round.
// Its carts, some circling behind it and some still on the rail into the
// planet, go round with it and leave after it, each after its leader: none
// runs ahead of the train with a route it has used up.
TEST_F(TrainTest, CartsComingInBehindARerouteLeaveAfterTheirTrain) {
    Star star;
    MakeStar(star, 450.0f, 8);
    if (HasFatalFailure()) return;
    GameObject* middle = star.middle;
    Train* train = star.train;
    const std::vector<const Cart*>& carts = star.carts;
    const Handle<GameObject> here = middle->GetHandle();
    auto circling = [&](const Cart& cart) {
        return cart.GetPlace().onPlanet && cart.GetNext() == here;
    };
    for (int frame = 0; frame < 60 * 60 && !circling(*train); ++frame) Frames(1);
    ASSERT_TRUE(circling(*train));
    const float landed = train->GetPlace().progress;

    // Rerouted once the train has passed a way out, while its last cart is
    // still on the rail.
    GameObject* goal = nullptr;
    for (int frame = 0; frame < 60 * 60 && goal == nullptr; ++frame) {
        Frames(1);
        ASSERT_FALSE(circling(*carts.back())) << "no way out was passed in time";
        goal = PassedWayOut(star, landed);
    }
    ASSERT_NE(goal, nullptr);
    ASSERT_TRUE(train->ReplaceRoute({goal->GetHandle()}));
    EXPECT_TRUE(std::any_of(carts.begin(), carts.end(), [&](const Cart* cart) {
        return circling(*cart);
    })) << "carts circle behind it";

    // The frame each leaves the planet, the train first.
    std::vector<const Cart*> order = {train};
    order.insert(order.end(), carts.begin(), carts.end());
    std::vector<int> left(order.size(), -1);
    for (int frame = 0; frame < 60 * 60 && left.back() < 0; ++frame) {
        Frames(1);
        for (size_t k = 0; k < order.size(); ++k) {
            if (left[k] < 0 && order[k]->GetCurrent() == here && !order[k]->GetPlace().onPlanet)
                left[k] = frame;
            EXPECT_FALSE(order[k]->GetDestinations().empty())
                << "cart " << k << ", frame " << frame;
        }
    }
    for (size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_GE(left[k], 0);
        if (k > 0) {
            EXPECT_GE(left[k], left[k - 1]);
        }
        EXPECT_EQ(order[k]->GetNext(), goal->GetHandle());
    }
}

// A long train whose last carts still circle the planet before the one it
// circles when a new route sends it once more round (it passed the new way
// out since it landed): those carts are less than a turn behind it, so they
// would land, reach the way out and leave before their train. Each goes
// round after its leader and leaves after it, and the train comes to the
// new planet in its order.
TEST_F(TrainTest, CartsStillOnThePlanetBeforeARerouteLeaveAfterTheirTrain) {
    Star star;
    MakeStar(star, 250.0f, 16);
    if (HasFatalFailure()) return;
    GameObject* middle = star.middle;
    GameObject* from = star.from;
    Train* train = star.train;
    const std::vector<const Cart*>& carts = star.carts;
    const Handle<GameObject> here = middle->GetHandle();
    auto circling = [](const Cart& cart, GameObject* planet) {
        return cart.GetPlace().onPlanet && cart.GetNext() == planet->GetHandle();
    };
    for (int frame = 0; frame < 60 * 60 && !circling(*train, middle); ++frame) Frames(1);
    ASSERT_TRUE(circling(*train, middle));
    const float landed = train->GetPlace().progress;

    // Rerouted once the train has passed a way out, while its last cart
    // still circles the planet before.
    GameObject* goal = nullptr;
    for (int frame = 0; frame < 60 * 60 && goal == nullptr; ++frame) {
        Frames(1);
        ASSERT_TRUE(circling(*carts.back(), from)) << "no way out was passed in time";
        goal = PassedWayOut(star, landed);
    }
    ASSERT_NE(goal, nullptr);
    EXPECT_GE(std::count_if(carts.begin(), carts.end(),
                            [&](const Cart* cart) { return circling(*cart, from); }),
              2)
        << "carts circle the planet before";
    AssertRecorder recorder;
    ASSERT_TRUE(train->ReplaceRoute({goal->GetHandle()}));

    // The frames each leaves the planet and each lands on the new one, the
    // train first; they land a cart's spacing apart, as they were coupled.
    const float framesApart = Train::kCartSpacing / train->GetCurrentSpeed() * 60.0f;
    std::vector<const Cart*> order = {train};
    order.insert(order.end(), carts.begin(), carts.end());
    std::vector<int> left(order.size(), -1), arrived(order.size(), -1);
    auto allThere = [&] { return std::count(arrived.begin(), arrived.end(), -1) == 0; };
    for (int frame = 0; frame < 60 * 60 * 2 && !allThere(); ++frame) {
        Frames(1);
        for (size_t k = 0; k < order.size(); ++k) {
            if (left[k] < 0 && order[k]->GetCurrent() == here && !order[k]->GetPlace().onPlanet)
                left[k] = frame;
            if (arrived[k] < 0 && circling(*order[k], goal)) arrived[k] = frame;
        }
    }
    for (size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_GE(arrived[k], 0);
        if (k > 0) {
            EXPECT_GE(left[k], left[k - 1]);
            EXPECT_NEAR(static_cast<float>(arrived[k] - arrived[k - 1]), framesApart, 1.0f);
        }
    }
    EXPECT_FALSE(recorder.Saw("Destination error"));
}

// A cart made before its train moves before it in each frame. When a frame
// takes both past the way out (a fast train), the cart reaches it while
// the train, half a turn short of nothing, has yet to move: it leaves with
// its train, not a turn later, and lands right behind it.
TEST_F(TrainTest, ACartSteppedBeforeItsFastTrainLeavesWithIt) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    GameObject* object = MakeCart();
    Train* train = MakeTrain(planets[0], planets[1]);
    train->defaultSpeed_ = train->maximumSpeed_ = 3000.0f;
    ASSERT_TRUE(train->AddCart(object->GetId()));
    const Cart* cart = Cart::Of(object);
    // Further each frame than the cart is behind.
    ASSERT_GT(train->GetCurrentSpeed() / 60.0f, Train::kCartSpacing);
    auto landed = [&](const Cart& on) {
        return on.GetPlace().onPlanet && on.GetNext() == planets[1]->GetHandle();
    };
    int trainFrame = -1, cartFrame = -1;
    for (int frame = 0; frame < 600 && cartFrame < 0; ++frame) {
        Frames(1);
        if (trainFrame < 0 && landed(*train)) trainFrame = frame;
        if (cartFrame < 0 && landed(*cart)) cartFrame = frame;
    }
    ASSERT_GE(trainFrame, 0);
    ASSERT_GE(cartFrame, trainFrame);
    EXPECT_LE(cartFrame - trainFrame, 1);
}

// A route longer than a cart's route can hold is refused whole: the train
// and its carts keep what they had queued.
TEST_F(TrainTest, ARouteTooLongForACartIsRefusedWhole) {
    const std::vector<GameObject*> planets = Row({Vector3(0, 0, 0), Vector3(400, 0, 0)});
    Train* train = MakeTrain(planets[0], planets[1]);
    ASSERT_TRUE(train->AddCart(MakeCart()->GetId()));
    const Cart* cart = &*train->GetCarts().Begin();
    // On the rail: the cart has one planet still to reach behind the train.
    while (train->GetPlace().onPlanet) train->FollowPath(1.0f);
    const auto queued = train->GetDestinations();
    const auto cartQueued = cart->GetDestinations();
    ASSERT_EQ(cartQueued.size(), queued.size() + 1);
    const std::vector<Handle<GameObject>> tooLong(Cart::kMaxDestinations, planets[0]->GetHandle());
    EXPECT_FALSE(train->ReplaceRoute(tooLong));
    EXPECT_FALSE(train->ReplaceRoute({}));
    EXPECT_EQ(train->GetDestinations(), queued);
    EXPECT_EQ(cart->GetDestinations(), cartQueued);
    const std::vector<Handle<GameObject>> fits(Cart::kMaxDestinations - 1, planets[0]->GetHandle());
    EXPECT_TRUE(train->ReplaceRoute(fits));
    EXPECT_EQ(cart->GetDestinations().size(), static_cast<size_t>(Cart::kMaxDestinations));
    EXPECT_EQ(cart->GetDestinations().front(), cartQueued.front());
}

// Paths opened one after another (a row of planets, each joined to the
// next): the 2nd and the 5th bring a train from "Objects/Train.kvd" to the
// starter planet, standing on its rim, heading nowhere else.
TEST_F(TrainTest, TheSecondAndFifthPathsBringATrainToTheStarterPlanet) {
    GameObject* starter = MakePlanet(Vector3(0, -600, 0), 80.0f, 80.0f);
    Economy().StarterPlanet() = starter->GetHandle();
    std::vector<GameObject*> planets;
    for (int k = 0; k < 6; ++k) planets.push_back(MakePlanet(Vector3(400.0f * k, 0, 0), 80, 80));
    const int trainsAfter[] = {0, 1, 1, 1, 2};
    for (int path = 1; path <= 5; ++path) {
        ASSERT_EQ(PlanetIn(planets[path - 1])->CreatePath(PlanetIn(planets[path])),
                  Planet::PathCreated);
        EXPECT_EQ(logic_->GetTransport().GetTrains().Size(), trainsAfter[path - 1])
            << "path " << path;
    }
    EXPECT_EQ(logic_->GetTransport().GetPathCounter(), 6);
    for (const Cart& train : logic_->GetTransport().GetTrains()) {
        EXPECT_EQ(train.GetOwner()->GetArchetypeFile(), Planet::kTrainFile);
        EXPECT_EQ(train.GetCurrent(), starter->GetHandle());
        EXPECT_EQ(train.GetNext(), starter->GetHandle());
        ASSERT_EQ(train.GetDestinations().size(), 1u);
        EXPECT_EQ(train.GetDestinations().front(), starter->GetHandle());
        const Vector3 gap = PositionOf(train.GetOwner()) - PositionOf(starter);
        EXPECT_GT(std::sqrt(gap.x * gap.x + gap.y * gap.y), 80.0f);
        EXPECT_LT(std::sqrt(gap.x * gap.x + gap.y * gap.y), 150.0f);
    }
    // Without a starter planet a third one counts and brings none.
    Economy().StarterPlanet() = Handle<GameObject>();
    GameObject* far = MakePlanet(Vector3(2400, 0, 0), 80, 80);
    GameObject* farther = MakePlanet(Vector3(2800, 0, 0), 80, 80);
    PlanetIn(planets[5])->CreatePath(PlanetIn(far));
    PlanetIn(far)->CreatePath(PlanetIn(farther));
    EXPECT_EQ(logic_->GetTransport().GetPathCounter(), 8);
    EXPECT_EQ(logic_->GetTransport().GetTrains().Size(), 2);
}

// A train is made only of a file with a Train, at a planet; otherwise the
// handle stays empty and nothing is left behind.
TEST_F(TrainTest, CreateTrainRefusesAFileWithoutATrainOrNoPlanet) {
    GameObject* planet = MakePlanet(Vector3(), 80.0f, 80.0f);
    const size_t objects = factory_.GetObjects().size();
    struct Case {
        const char* file;
        Planet* at;
        const char* report;
    };
    const Case cases[] = {{"Objects/PassengerCart.kvd", PlanetIn(planet), "makes no train"},
                          {"Objects/Train.kvd", nullptr, "no planet"}};
    for (const Case& c : cases) {
        AssertRecorder recorder;
        Handle<GameObject> train = planet->GetHandle();
        Planet::CreateTrain(train, c.file, c.at);
        EXPECT_FALSE(train.IsValid()) << c.file;
        if (VANTORIN_DEVELOPMENT) {
            EXPECT_TRUE(recorder.Saw(c.report)) << c.file;
        }
        factory_.Update();
        EXPECT_EQ(factory_.GetObjects().size(), objects) << c.file;
    }
    EXPECT_TRUE(logic_->GetTransport().GetTrains().Empty());
}

}  // namespace
}  // namespace Vantorin
