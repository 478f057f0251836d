#include <gtest/gtest.h>

#include <vector>

#include "ShippedLevelFixture.h"
#include "SteppedFrameDriver.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "core/Core.h"
#include "core/Events.h"
#include "core/KeyCodes.h"
#include "core/Random.h"
#include "core/StateMachine.h"
#include "core/WindowMessages.h"
#include "flow/EconomyScreen.h"
#include "physics/Body.h"
#include "rendering/Camera.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "world/BaseResource.h"
#include "world/Bridge.h"
#include "world/Comet.h"
#include "world/EconomyRegistry.h"
#include "world/Industry.h"
#include "world/Planet.h"
#include "world/Resource.h"
#include "world/ResourceKind.h"
#include "world/StopLight.h"
#include "world/Train.h"
#include "world/Transportable.h"

namespace Vantorin {
namespace {

// The Economy screen over the shipped level, its script playing the clicks
// as routed actions, with the frames running at the default frame time
// through physics (the comet lands on what it touches).
class EconomyScreenTest : public ShippedLevelFixture {
protected:
    EconomyScreenTest() {
        factory_.AddCreator<Sprite>();
        factory_.AddCreator<Text>();
        core_.SetStepMode(true);
        core_.AddSystem(&physics_);
        core_.AddSystem(&events_);
        core_.AddSystem(&logic_);
        core_.AddSystem(&factory_);
        core_.AddSystem(&driver_);
    }
    ~EconomyScreenTest() override {
        factory_.DestroyAll();
        core_.RemoveAllSystems();
    }

    // The level's buildings of the kind, in the level's order (the ghosts
    // and products left out).
    std::vector<Resource*> Buildings(int kind) {
        std::vector<Resource*> found;
        for (const Factory::ObjectPair& pair : factory_.GetObjects()) {
            Resource* resource = ResourceOf(pair.second);
            if (resource != nullptr && resource->GetKind() == kind && !resource->IsTypeObject() &&
                factory_.GetLevelObjects().count(pair.first) != 0)
                found.push_back(resource);
        }
        return found;
    }
    size_t HudItems() {
        Player* player = logic_.GetCombat().GetFirstPlayer();
        PlayerHud* hud =
            player != nullptr ? player->GetOwner()->GetComponent<PlayerHud>() : nullptr;
        return hud != nullptr ? hud->GetItems().size() : 0u;
    }

    Core core_;
    Events events_;
    SteppedFrameDriver driver_;
    EconomyScreen screen_;
};

TEST_F(EconomyScreenTest, TheScriptPlacesStacksPreviewsPutsBackAndAWorkerProduces) {
    // The trains' routes draw random neighbours: one sequence, whatever ran
    // before.
    RandomSeed(3);
    screen_.SetScripted(true);
    screen_.Initialize();
    ASSERT_TRUE(screen_.GetStarterPlanet().IsValid());
    ASSERT_TRUE(screen_.GetJoinedPlanet().IsValid());
    ASSERT_TRUE(screen_.GetLonePlanet().IsValid());
    EconomyRegistry& economy = logic_.GetEconomy();
    EXPECT_EQ(economy.StarterPlanet(), screen_.GetStarterPlanet());
    ASSERT_TRUE(economy.GetGhost(ResourceKind::Housing).IsValid());
    ASSERT_TRUE(economy.GetGhost(ResourceKind::Industry).IsValid());
    EXPECT_EQ(HudItems(), 8u)
        << "three houses, three industries, a bridge and a booster wait in the queue";
    const Train* train = ComponentOf<Train>(screen_.GetTrain().Get());
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(train->GetCarts().Size(), 2);
    EXPECT_EQ(train->GetNext(), screen_.GetStarterPlanet());
    EXPECT_FALSE(Resource::IsExplored(*screen_.GetLonePlanet()->GetComponent<Planet>()));
    EXPECT_TRUE(Resource::IsExplored(*screen_.GetJoinedPlanet()->GetComponent<Planet>()));

    // At 4.5 s the held house's ghost shows over the joined planet; at
    // 10.5 s the script's buildings, bridge, comets and light are checked.
    bool ghostShown = false;
    auto checkAtTenAndAHalf = [&] {
        const std::vector<Resource*> houses = Buildings(ResourceKind::Housing);
        const std::vector<Resource*> industries = Buildings(ResourceKind::Industry);
        ASSERT_EQ(houses.size(), 3u);
        ASSERT_EQ(industries.size(), 3u);
        Planet* starter = screen_.GetStarterPlanet()->GetComponent<Planet>();
        Planet* joined = screen_.GetJoinedPlanet()->GetComponent<Planet>();
        EXPECT_EQ(houses[0]->GetPlanet(), starter);
        EXPECT_EQ(industries[0]->GetPlanet(), starter);
        // The second industry stacked on the first; only the bottom is listed.
        EXPECT_EQ(dynamic_cast<Industry*>(industries[1])->GetBelow(), industries[0]);
        EXPECT_EQ(starter->GetResources().Size(), 2);
        EXPECT_EQ(houses[1]->GetPlanet(), joined);
        EXPECT_EQ(joined->GetResources().Size(), 1);
        // The third industry was lifted and put back.
        EXPECT_FALSE(industries[2]->IsHeld());
        EXPECT_FALSE(industries[2]->IsPlaced());
        EXPECT_EQ(economy.GetResourcesOnMouse(), 0);

        // The bridge joined the starter planet to the lone one and went; the
        // new path's comet came. The stop light was clicked three times.
        EXPECT_TRUE(Resource::IsExplored(*screen_.GetLonePlanet()->GetComponent<Planet>()));
        EXPECT_EQ(
            starter->GetPaths().count(screen_.GetLonePlanet()->GetComponent<Planet>()->GetId()),
            1u);
        int bridges = 0, comets = 0, redLights = 0;
        for (const Factory::ObjectPair& pair : factory_.GetObjects()) {
            if (factory_.IsQueuedForDestruction(pair.first)) continue;
            bridges += pair.second->GetComponent<Bridge>() != nullptr;
            comets += pair.second->GetComponent<Comet>() != nullptr;
            if (const StopLight* light = pair.second->GetComponent<StopLight>())
                redLights += light->GetState();
        }
        EXPECT_EQ(bridges, 0);
        EXPECT_EQ(comets, 2) << "one for each path: the screen's own and the bridge's";
        EXPECT_EQ(redLights, 1);
    };
    int frame = 0;
    driver_.Run(core_, 60 * 60, [&](float) {
        screen_.Step(core_.GetDt());
        ++frame;
        if (frame == static_cast<int>(4.5f * 60.0f)) {
            GameObject* ghost = economy.GetGhost(ResourceKind::Housing).Get();
            ghostShown = ghost->GetComponent<Model>()->visible_;
        }
        if (frame == static_cast<int>(10.5f * 60.0f)) checkAtTenAndAHalf();
    });
    EXPECT_TRUE(ghostShown);

    // By 60 s the landed comet, clicked, gave a passenger cart, lifted and
    // dropped on the hero train, which couples it. The passenger carts took
    // a worker from a house (no hand-over of the screen's own) to an
    // industry, which made a building, and later back home.
    EXPECT_EQ(train->GetCarts().Size(), 3);
    EXPECT_EQ(economy.GetResourcesOnMouse(), 0);
    for (EconomyRegistry::Tutorial step :
         {EconomyRegistry::ArrivedAtIndustry, EconomyRegistry::Produced,
          EconomyRegistry::ArrivedAtHouse})
        EXPECT_FALSE(economy.FirstTime(step)) << "tutorial " << step << " was shown";

    screen_.Free();
    EXPECT_TRUE(factory_.GetObjects().empty());
    EXPECT_FALSE(economy.StarterPlanet().IsValid());
    EXPECT_FALSE(economy.GetGhost(ResourceKind::Housing).IsValid());
    EXPECT_FALSE(economy.GetCalls().showTooltip);
    EXPECT_FALSE(economy.GetCalls().showBubble);
}

// The mouse player runs the player's states: on foot after its tenth of a
// second, Tab follows a train, and the camera glides after the player.
TEST_F(EconomyScreenTest, TabFollowsATrainAndTheCameraGlidesAfterThePlayer) {
    screen_.Initialize();
    Player* player = logic_.GetCombat().GetFirstPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetBody(), nullptr);
    ASSERT_NE(player->GetStateMachine(), nullptr);
    Camera* camera = nullptr;
    for (const Factory::ObjectPair& pair : factory_.GetObjects())
        if (Camera* found = pair.second->GetComponent<Camera>()) camera = found;
    ASSERT_NE(camera, nullptr);
    const Vector3 still = camera->target_;
    // The screen's hero train, first on the transport's list, held still.
    GameObject* train = screen_.GetTrain().Get();
    ASSERT_NE(train, nullptr);
    train->GetComponent<Train>()->speed_ = 0.0f;
    // One run (a core that was told to quit does not run again): the input
    // system steps the controllers at the end of every frame; Tab goes down
    // after frame 10 and up after frame 13.
    Input* input = input_.get();
    int frame = 0;
    int stateAtTen = -1;
    Vector3 targetAtTen;
    driver_.Run(core_, 16, [&](float) {
        ++frame;
        if (frame == 10) {
            stateAtTen = player->GetStateMachine()->GetCurrentState();
            screen_.FollowWithCamera(camera);
            targetAtTen = camera->target_;
            VirtualKey down(KeyCode::Tab, true);
            input->HandleMessage(&down);
        }
        if (frame == 13) {
            VirtualKey up(KeyCode::Tab, false);
            input->HandleMessage(&up);
        }
        input->Update();
    });
    EXPECT_EQ(stateAtTen, Player::kNormal);
    EXPECT_EQ(targetAtTen, still) << "not following: the camera stays";
    ASSERT_TRUE(player->following_);
    const Vector3 at = train->GetComponent<Body>()->position_;
    EXPECT_NEAR(player->GetBody()->position_.x, at.x, 1.0f);
    EXPECT_NEAR(player->GetBody()->position_.y, at.y, 1.0f);
    screen_.FollowWithCamera(camera);
    EXPECT_EQ(camera->target_.x, player->GetBody()->position_.x);
    EXPECT_EQ(camera->target_.y, player->GetBody()->position_.y);
    screen_.Free();
}

}  // namespace
}  // namespace Vantorin
