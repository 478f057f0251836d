#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrainFixture.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "core/Random.h"
#include "world/Bridge.h"
#include "world/TransportEvent.h"
#include "world/Transportable.h"

namespace Vantorin {
namespace {

// Writes the transport events of the object it is added to into a log.
class TransportLog : public Component {
public:
    explicit TransportLog(std::vector<std::string>& log, const int& frame)
        : log_(log), frame_(frame) {}
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    void HandleMessage(Message* message) override {
        if (message->type_ != MessageType::TransportEvent) return;
        const auto* event = static_cast<TransportEvent*>(message);
        log_.push_back(std::to_string(frame_) +
                       (event->kind_ == TransportEvent::Left ? " left " : " arrived ") +
                       std::to_string(event->holder_->GetKind()));
    }

private:
    std::vector<std::string>& log_;
    const int& frame_;
};

// A worker's round trip on real rails: planet A with a house and planet B
// with an industry, joined by a bridge carried from one to the other, and
// a train with a passenger cart starting on A for B. Physics, game logic,
// the events and the factory run seeded 1/60 s frames, the actions go
// through the local router.
class PassengerRideTest : public TrainFixture {
protected:
    PassengerRideTest() {
        core_.RemoveAllSystems();
        for (System* system : {static_cast<System*>(&physics_), static_cast<System*>(logic_.get()),
                               static_cast<System*>(&events_), static_cast<System*>(&factory_)})
            core_.AddSystem(system);
    }

    size_t HudItems() {
        const PlayerHud* hud = player_->GetComponent<PlayerHud>();
        return hud != nullptr ? hud->GetItems().size() : 0u;
    }

    // One ride from a fresh world: the log of the worker's transport events,
    // the cart's model changes and the products, by frame, until the worker
    // is back asleep at home (or 3 minutes of game time).
    std::vector<std::string> Ride(unsigned seed) {
        Restart();
        RandomSeed(seed);
        GameObject* a = MakePlanet(Vector3(0, 0, 0), 70.0f, 70.0f);
        GameObject* b = MakePlanet(Vector3(450, 60, 0), 70.0f, 70.0f);
        GameObject* bridge = Make("Objects/Bridge.kvd", Vector3(200, -300, 0));
        auto* carried = dynamic_cast<Bridge*>(ResourceIn(bridge));
        EXPECT_NE(carried, nullptr);
        if (carried == nullptr) return {};
        carried->Lift();
        carried->ClickPlanet(PlanetIn(a));
        carried->ClickPlanet(PlanetIn(b));
        EXPECT_EQ(PlanetIn(a)->GetPaths().count(PlanetIn(b)->GetId()), 1u) << "the bridge built";

        GameObject* house = Make("Objects/Housing.kvd", Vector3(0, -400, 0));
        Select(house);
        Place(house, a, 3.0f);
        GameObject* industry = Make("Objects/Industry.kvd", Vector3(0, -400, 0));
        Select(industry);
        Place(industry, b, 0.5f);
        EXPECT_TRUE(ResourceIn(house)->IsPlaced());
        EXPECT_TRUE(ResourceIn(industry)->IsPlaced());
        Transportable* worker = ResourceIn(house)->GetTransportable();
        EXPECT_NE(worker, nullptr);
        if (worker == nullptr) return {};

        std::vector<std::string> log;
        int frame = 0;
        worker->GetOwner()->AddComponent("ZTransportLog", new TransportLog(log, frame));
        Train* train = MakeTrain(a, b);
        GameObject* cart = MakeCart();
        EXPECT_TRUE(train->AddCart(cart->GetId()));
        const Model* model = cart->GetComponent<Model>();

        std::string shown = model->modelName_;
        size_t items = HudItems();
        for (; frame < 180 * 60; ++frame) {
            Frames(1);
            if (model->modelName_ != shown) {
                shown = model->modelName_;
                log.push_back(std::to_string(frame) + " " + shown);
            }
            if (HudItems() != items) {
                items = HudItems();
                log.push_back(std::to_string(frame) + " product");
            }
            if (worker->GetHolder() == ResourceIn(house) && worker->busy_) break;
        }
        return log;
    }
};

// The cart takes the worker from the house (showing "passengercar2": bound
// for an industry), leaves it at B's industry, which works 5 s and makes a
// building for the player; later a cart pass takes it back to A, where it
// sleeps at home. A second run with the seed logs the same frames.
TEST_F(PassengerRideTest, AWorkerRidesToWorkOnAnotherPlanetAndBackHome) {
    const std::vector<std::string> log = Ride(11);
    // What happened, without the frames.
    std::vector<std::string> steps;
    for (const std::string& entry : log) steps.push_back(entry.substr(entry.find(' ') + 1));
    const std::string cart = std::to_string(ResourceKind::PassengerCart);
    const std::vector<std::string> expected = {
        "left 1",        "arrived " + cart, "passengercar2", "left " + cart,    "arrived 0",
        "passengercar0", "product",         "left 0",        "arrived " + cart, "passengercar1",
        "left " + cart,  "arrived 1",       "passengercar0"};
    EXPECT_EQ(steps, expected);
    // Work takes the industry's making time: the product comes 5 s after
    // the arrival.
    auto frameOf = [&](const std::string& step) {
        for (size_t k = 0; k < steps.size(); ++k)
            if (steps[k] == step) return std::stoi(log[k]);
        return -1;
    };
    EXPECT_NEAR(frameOf("product") - frameOf("arrived 0"), 5 * 60, 2);
    EXPECT_EQ(Ride(11), log);
}

}  // namespace
}  // namespace Vantorin
