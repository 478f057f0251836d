#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "ShippedLevelFixture.h"
#include "TestPaths.h"
#include "combat/AlienFactory.h"
#include "combat/AlienMind.h"
#include "combat/AlienMine.h"
#include "combat/AlienShip.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "combat/Turret.h"
#include "core/Connector.h"
#include "core/Core.h"
#include "core/Events.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/TempFolder.h"
#include "core/Transform.h"
#include "core/WindowMessages.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "sound/Audio.h"
#include "sound/Sound.h"
#include "world/AnnouncerList.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"
#include "world/Planet.h"
#include "world/Resource.h"
#include "world/Train.h"

namespace Vantorin {
namespace {

// The main level over the shipped data files, without a renderer, on a core
// in step mode: every frame is one default frame (1/60 s) of game time times
// the core's multiplier, with the input, physics, game logic, events, factory
// and network systems in the program's order.
class MainLevelSetUpTest : public ShippedLevelFixture {
protected:
    MainLevelSetUpTest() {
        factory_.AddCreator<Sprite>();
        factory_.AddCreator<Text>();
        factory_.AddCreator<Audio>();
        core_.SetStepMode(true);
        for (System* system :
             {static_cast<System*>(input_.get()), static_cast<System*>(&physics_),
              static_cast<System*>(&logic_), static_cast<System*>(&events_),
              static_cast<System*>(&factory_), static_cast<System*>(&offline_.GetNetwork())})
            core_.AddSystem(system);
        logic_.PushState(&Level());
    }
    ~MainLevelSetUpTest() override {
        logic_.PopState();
        core_.SetFrameTimeMultiplier(1.0f);
        core_.RemoveAllSystems();
    }

    MainLevel1& Level() { return logic_.GetMainLevel1(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            core_.StepFrame();
            core_.RunFrame();
        }
    }
    // Runs frames until the level's own time has reached `seconds`.
    void RunTo(float seconds) {
        for (int i = 0; i < 100000 && Level().levelTime_ < seconds - 1e-4f; ++i) Frames(1);
    }
    bool Announced(const char* text) const {
        AnnouncerList* announcer = AnnouncerList::GetInstance();
        if (announcer == nullptr) return false;
        const auto& queue = announcer->GetQueue();
        return std::any_of(queue.begin(), queue.end(),
                           [&](const AnnouncerList::Entry& entry) { return entry.text == text; });
    }
    std::vector<Handle<GameObject>> Queue() const {
        const Player* player = logic_.GetCombat().GetFirstPlayer();
        const PlayerHud* hud =
            player != nullptr ? player->GetOwner()->GetComponent<PlayerHud>() : nullptr;
        if (hud == nullptr) return {};
        return {hud->GetItems().begin(), hud->GetItems().end()};
    }
    Planet& Starter() { return *logic_.GetEconomy().levelObjects_[0]->GetComponent<Planet>(); }
    int ListedOnStarter(const Resource* resource) {
        int count = 0;
        for (const Resource& listed : Starter().GetResources()) count += &listed == resource;
        return count;
    }
    static Resource* Of(const Handle<GameObject>& building) { return ResourceOf(building.Get()); }

    Core core_;
    Events events_;
};

// Right after Initialize: the cover opaque, the logo, bubble, bubble text
// and tooltip backdrop clear, the starter planet regular in slot 0, the
// ghosts of Industry and Housing out of sight and unhurtable, the start
// industry then housing in the player's queue and the economy's slots.
TEST_F(MainLevelSetUpTest, InitializeLeavesTheScreenCoveredAndTheStartBuildingsQueued) {
    MainLevel1& level = Level();
    ASSERT_NE(level.blackScreen_.Get(), nullptr);
    EXPECT_EQ(level.blackScreen_.Get()->color_.w, 1.0f);
    ASSERT_NE(level.gameLogo_.Get(), nullptr);
    EXPECT_EQ(level.gameLogo_.Get()->color_.w, 0.0f);
    EXPECT_EQ(level.speechBubble_->GetComponent<Sprite>()->color_.w, 0.0f);
    EXPECT_EQ(level.speechBubbleText_->GetComponent<Text>()->color_.w, 0.0f);
    EXPECT_TRUE(level.speechBubbleText_->GetComponent<Text>()->worldSpace_);
    const Sprite* backdrop = level.mouseTextBackground_->GetComponent<Sprite>();
    EXPECT_EQ(backdrop->color_.w, 0.0f);
    EXPECT_EQ(backdrop->textureName_, "blacktex");
    EXPECT_TRUE(level.cellCirclesOff_);
    EXPECT_TRUE(level.mouseSelector_.IsValid());

    ASSERT_TRUE(logic_.GetEconomy().levelObjects_[0].IsValid());
    EXPECT_EQ(logic_.GetEconomy().levelObjects_[0]->GetArchetypeFile(),
              "Objects/StarterPlanet.kvd");
    EXPECT_EQ(Starter().GetType(), REGULAR);
    for (int slot : {1, 2, 4}) {
        GameObject* ghost = logic_.GetEconomy().levelObjects_[slot].Get();
        ASSERT_NE(ghost, nullptr) << slot;
        EXPECT_FALSE(ghost->GetComponent<Model>()->visible_);
        EXPECT_EQ(ghost->GetComponent<Model>()->textureName_, "greentex");
        EXPECT_EQ(ghost->GetComponent("Health"), nullptr);
        EXPECT_GE(ghost->GetComponent<Transform>()->position_.x, 1000.0f);
    }
    EXPECT_EQ(logic_.GetEconomy().levelObjects_[4]->GetArchetypeFile(), "Objects/Turret.kvd");

    const EconomyRegistry& economy = logic_.GetEconomy();
    EXPECT_EQ(economy.startIndustry_, level.startIndustry_);
    EXPECT_EQ(economy.startHousing_, level.startHousing_);
    const std::vector<Handle<GameObject>> queue = Queue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0], level.startIndustry_);
    EXPECT_EQ(queue[1], level.startHousing_);
    EXPECT_EQ(level.startIndustry_->GetArchetypeFile(), "Objects/Industry.kvd");
    EXPECT_EQ(level.startHousing_->GetArchetypeFile(), "Objects/Housing.kvd");
}

// The hero train stands on the starter planet, heading for it, with two
// passenger carts coupled: the first made at 3000 along each axis (placed,
// so at z 0), the second where its file puts it. Both ride round the
// planet behind the locomotive; a restart makes one hero train again.
TEST_F(MainLevelSetUpTest, TheHeroTrainStandsOnTheStarterPlanetWithTwoPassengerCarts) {
    const Handle<GameObject> starter = logic_.GetEconomy().levelObjects_[0];
    auto heroTrain = [&]() -> Train* {
        if (logic_.GetTransport().GetTrains().Size() != 1) return nullptr;
        return dynamic_cast<Train*>(const_cast<Cart*>(&*logic_.GetTransport().GetTrains().Begin()));
    };
    Train* train = heroTrain();
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(train->GetOwner()->GetArchetypeFile(), MainLevel1::kHeroTrainFile);
    EXPECT_EQ(train->GetCurrent(), starter);
    EXPECT_EQ(train->GetNext(), starter);
    ASSERT_EQ(train->GetCarts().Size(), 2);
    std::vector<Cart*> carts;
    for (const Cart& cart : train->GetCarts()) carts.push_back(const_cast<Cart*>(&cart));
    const Vector3 expected[] = {{3000.0f, 3000.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    for (int k = 0; k < 2; ++k) {
        GameObject* cart = carts[k]->GetOwner();
        EXPECT_EQ(cart->GetArchetypeFile(), MainLevel1::kPassengerCartFile) << k;
        EXPECT_TRUE(ResourceOf(cart)->IsPlaced()) << k;
        EXPECT_EQ(carts[k]->GetTrain(), train->GetOwner()->GetHandle()) << k;
        const Vector3 at = cart->GetComponent<Transform>()->position_;
        EXPECT_EQ(at.x, expected[k].x) << k;
        EXPECT_EQ(at.y, expected[k].y) << k;
        EXPECT_EQ(at.z, expected[k].z) << k;
    }
    Frames(60);
    const Vector3 centre = starter->GetComponent<Transform>()->position_;
    for (const Cart* cart : {static_cast<Cart*>(train), carts[0], carts[1]}) {
        const Vector3 at = cart->GetOwner()->GetComponent<Transform>()->position_;
        const float distance = std::hypot(at.x - centre.x, at.y - centre.y);
        EXPECT_GT(distance, 50.0f) << cart->GetOwner()->GetArchetypeFile();
        EXPECT_LT(distance, 400.0f) << cart->GetOwner()->GetArchetypeFile();
        EXPECT_EQ(cart->GetNext(), starter);
    }
    logic_.ChangeState(&Level());
    ASSERT_NE(heroTrain(), nullptr);
    EXPECT_EQ(heroTrain()->GetCarts().Size(), 2);
}

// A ghost that still exists when the level sets up again is kept; only the
// missing ones are made.
TEST_F(MainLevelSetUpTest, AGhostThatStillExistsIsKept) {
    logic_.PopState();
    const Handle<GameObject> kept = factory_.CreateObject("Objects/Housing.kvd");
    logic_.GetEconomy().levelObjects_[2] = kept;
    logic_.PushState(&Level());
    EXPECT_EQ(logic_.GetEconomy().levelObjects_[2], kept);
    ASSERT_TRUE(logic_.GetEconomy().levelObjects_[1].IsValid());
    EXPECT_EQ(logic_.GetEconomy().levelObjects_[1]->GetArchetypeFile(), "Objects/Industry.kvd");
}

// The turret's ghost (slot 4) shows where a carried turret would stand on
// the planet under it, green and pulsing like the other ghosts, and its gun
// is seen with it: hidden with the ghost at the start, shown, placed and
// tinted with it during the preview, hidden again once nothing is held.
TEST_F(MainLevelSetUpTest, TheTurretsGhostShowsWithItsGunWhileATurretIsCarried) {
    GameObject* ghost = logic_.GetEconomy().levelObjects_[4].Get();
    ASSERT_NE(ghost, nullptr);
    const Connector* connector = ghost->GetComponent<Connector>();
    ASSERT_NE(connector, nullptr);
    ASSERT_FALSE(connector->GetOwned().empty());
    GameObject* gun = connector->GetOwned()[0].object_.Get();
    ASSERT_NE(gun, nullptr);
    const Model* ghostModel = ghost->GetComponent<Model>();
    const Model* gunModel = gun->GetComponent<Model>();
    ASSERT_NE(gunModel, nullptr);
    Frames(2);
    EXPECT_FALSE(ghostModel->visible_);
    EXPECT_FALSE(gunModel->visible_);
    EXPECT_EQ(gunModel->textureName_, "greentex");

    // A turret carried just below the starter planet.
    const Vector3 centre =
        logic_.GetEconomy().levelObjects_[0]->GetComponent<Transform>()->position_;
    GameObject* carried = factory_.CreateObject("Objects/Turret.kvd").Get();
    ASSERT_NE(carried, nullptr);
    Resource* turret = ResourceOf(carried);
    ASSERT_TRUE(turret->PickUp());
    turret->GetBody()->SetPosition(centre + Vector3(0.0f, -300.0f, 0.0f));
    std::vector<float> greens;
    for (int frame = 0; frame < 20; ++frame) {
        turret->PreviewPlacement(&Starter());
        Frames(1);
        greens.push_back(ghostModel->colour_[1]);
        EXPECT_TRUE(ghostModel->visible_);
        EXPECT_TRUE(gunModel->visible_);
        EXPECT_EQ(std::vector<float>(gunModel->colour_, gunModel->colour_ + 4),
                  std::vector<float>(ghostModel->colour_, ghostModel->colour_ + 4));
    }
    EXPECT_GT(*std::max_element(greens.begin(), greens.end()) -
                  *std::min_element(greens.begin(), greens.end()),
              0.05f);
    // Under the planet, where the placement puts a turret; its gun beside it.
    const Vector3 at = ghost->GetComponent<Transform>()->position_;
    EXPECT_LT(at.y, centre.y);
    EXPECT_LT(std::fabs(at.x - centre.x), 1.0f);
    EXPECT_LT((gun->GetComponent<Transform>()->position_ - at).Length(), 20.0f);
    EXPECT_EQ(ResourceOf(ghost)->GetPlanet(), nullptr);
    EXPECT_FALSE(static_cast<Turret*>(ResourceOf(ghost))->IsArmed());

    turret->Release();
    Frames(1);
    EXPECT_FALSE(ghostModel->visible_);
    EXPECT_FALSE(gunModel->visible_);
}

// A level file that brings neither a camera nor a player is named in two
// reports; the rest of the level still sets up.
TEST_F(MainLevelSetUpTest, ALevelFileWithoutCameraOrPlayerIsReported) {
    logic_.PopState();
    TempFolder folder;
    const std::filesystem::path source = TestPaths::kSourceFolder;
    for (const char* data : {"Objects", "Components"})
        std::filesystem::create_directory_symlink(source / data, folder.Path(data));
    std::filesystem::create_directories(folder.Path("Levels/MainLevel1"));
    std::ofstream(folder.Path("Levels/MainLevel1/GameObjects.kvd")).put('\n');
    std::filesystem::current_path(folder.Path(""));
    AssertRecorder recorder;
    logic_.PushState(&Level());
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("Levels/MainLevel1/GameObjects.kvd brings no camera"));
        EXPECT_TRUE(recorder.Saw("Levels/MainLevel1/GameObjects.kvd brings no player"));
    }
    EXPECT_TRUE(Level().startHousing_.IsValid());
    Frames(3);
    logic_.PopState();
    std::filesystem::current_path(source);
    logic_.PushState(&Level());
}

// The fade from black over the first second, the logo in by 1 s, held until
// 8 s and gone by 9 s.
TEST_F(MainLevelSetUpTest, TheCoverFadesAndTheLogoShowsUntilEightSeconds) {
    MainLevel1& level = Level();
    RunTo(0.5f);
    EXPECT_NEAR(level.blackScreen_.Get()->color_.w, 0.5f, 0.02f);
    EXPECT_FALSE(level.fadeInDone_);
    RunTo(1.02f);
    EXPECT_EQ(level.blackScreen_.Get()->color_.w, 0.0f);
    EXPECT_TRUE(level.fadeInDone_);
    EXPECT_EQ(level.gameLogo_.Get()->color_.w, 1.0f);
    RunTo(7.95f);
    EXPECT_EQ(level.gameLogo_.Get()->color_.w, 1.0f);
    RunTo(9.02f);
    EXPECT_EQ(level.gameLogo_.Get()->color_.w, 0.0f);
}

// The welcome at 8 s, the locomotives at 13 s, and at 16 s the start
// buildings on the starter planet (housing at 120 degrees, industry at 60),
// full size, not collidable, listed once, with one "pop"; nothing is left on
// the mouse or in the queue.
TEST_F(MainLevelSetUpTest, AnnouncementsAtEightAndThirteenAndTheStartBuildingsAtSixteen) {
    Sound sound(1.0f, 1.0f, AudioOutput::None);
    sound.LoadAll();
    MainLevel1& level = Level();
    RunTo(7.9f);
    EXPECT_FALSE(Announced(MainLevel1::kWelcomeText));
    RunTo(8.05f);
    EXPECT_TRUE(Announced(MainLevel1::kWelcomeText));
    RunTo(12.9f);
    EXPECT_FALSE(Announced(MainLevel1::kLocomotivesText));
    RunTo(13.05f);
    EXPECT_TRUE(Announced(MainLevel1::kLocomotivesText));

    RunTo(15.95f);
    Resource* housing = Of(level.startHousing_);
    Resource* industry = Of(level.startIndustry_);
    ASSERT_NE(housing, nullptr);
    ASSERT_NE(industry, nullptr);
    EXPECT_FALSE(housing->IsPlaced());
    RunTo(16.05f);
    EXPECT_TRUE(sound.IsPlaying("pop"));
    const Vector3 centre =
        logic_.GetEconomy().levelObjects_[0]->GetComponent<Transform>()->position_;
    struct Expected {
        Resource* building;
        float degrees;
    };
    for (const Expected& expected : {Expected{housing, 120.0f}, Expected{industry, 60.0f}}) {
        Resource& building = *expected.building;
        EXPECT_TRUE(building.IsPlaced());
        EXPECT_FALSE(building.IsHeld());
        EXPECT_EQ(building.GetPlanet(), &Starter());
        EXPECT_EQ(ListedOnStarter(&building), 1);
        EXPECT_FALSE(building.GetBody()->collidable_);
        EXPECT_EQ(building.GetModel()->size_, building.GetModelSize());
        const Vector3 at = building.GetTransform()->position_;
        EXPECT_NEAR(building.GetAngle(), std::atan2(at.y - centre.y, at.x - centre.x), 1e-5f);
        EXPECT_NEAR(std::remainder(building.GetAngle() - expected.degrees * kDegree, kTwoPi), 0.0f,
                    0.35f);
    }
    EXPECT_EQ(logic_.GetEconomy().GetResourcesOnMouse(), 0);
    EXPECT_TRUE(Queue().empty());

    // The aliens arrive with them and are still there a second later: a home
    // on another planet with a mine and a factory standing on it, a ship
    // from the factory, the hero train with its two carts beside them.
    RunTo(17.0f);
    const AlienMind& mind = logic_.GetAlienMind();
    EXPECT_TRUE(mind.IsActive());
    const Planet* home = mind.GetHomePlanet();
    ASSERT_NE(home, nullptr);
    EXPECT_NE(home, &Starter());
    ASSERT_EQ(mind.GetMines().size(), 1u);
    ASSERT_EQ(mind.GetFactories().size(), 1u);
    const Vector3 homeAt = home->GetOwner()->GetComponent<Transform>()->position_;
    for (const Resource* building : {static_cast<const Resource*>(mind.GetMines()[0]),
                                     static_cast<const Resource*>(mind.GetFactories()[0])}) {
        SCOPED_TRACE(building->GetOwner()->GetArchetypeFile());
        EXPECT_EQ(building->GetPlanet(), home);
        ASSERT_NE(building->GetModel(), nullptr);
        EXPECT_TRUE(building->GetModel()->visible_);
        EXPECT_LT((building->GetTransform()->position_ - homeAt).Length(), 400.0f);
    }
    ASSERT_EQ(mind.GetShips().size(), 1u);
    const GameObject* ship = mind.GetShips()[0]->GetOwner();
    const Vector3 factoryAt = mind.GetFactories()[0]->GetTransform()->position_;
    EXPECT_LT((ship->GetComponent<Transform>()->position_ - factoryAt).Length(), 600.0f);
    ASSERT_EQ(logic_.GetTransport().GetTrains().Size(), 1);
    const auto* hero = dynamic_cast<const Train*>(&*logic_.GetTransport().GetTrains().Begin());
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetCarts().Size(), 2);
}

// A start building the player placed from the queue before 16 s stays where
// the player put it and is listed once; the other is placed as usual. One
// that has gone is passed over.
TEST_F(MainLevelSetUpTest, AStartBuildingPlacedEarlyOrGoneIsLeftAlone) {
    MainLevel1& level = Level();
    RunTo(5.0f);
    Resource* housing = Of(level.startHousing_);
    ASSERT_TRUE(housing->PickUp());
    housing->Place(200.0f * kDegree, *logic_.GetEconomy().levelObjects_[0].Get());
    ASSERT_TRUE(housing->IsPlaced());
    const float angle = housing->GetAngle();
    const Vector3 at = housing->GetTransform()->position_;
    level.startIndustry_->Destroy();
    RunTo(16.1f);
    EXPECT_EQ(housing->GetAngle(), angle);
    EXPECT_EQ(housing->GetTransform()->position_, at);
    EXPECT_EQ(ListedOnStarter(housing), 1);
    EXPECT_EQ(Starter().GetResources().Size(), 1);
    EXPECT_EQ(logic_.GetEconomy().GetResourcesOnMouse(), 0);
}

// A starter planet with no free spot on its rim at 16 s: both start
// buildings go back to the player's queue standing on no planet, and the
// cursor still hovers and picks them there.
TEST_F(MainLevelSetUpTest, AStartBuildingWithoutRoomWaitsInTheQueueForTheCursor) {
    MainLevel1& level = Level();
    RunTo(5.0f);
    // One building as wide as the whole rim, listed on the planet.
    GameObject* blocker = factory_.CreateObject("Objects/Housing.kvd").Get();
    ASSERT_NE(blocker, nullptr);
    Body* body = blocker->GetComponent<Body>();
    body->collidable_ = false;
    body->SetPosition(PositionOf(Starter().GetOwner()));
    body->GetShape()->SetSize(0, 1000.0f);
    Starter().GetResources().PushBack(ResourceOf(blocker));
    RunTo(16.1f);
    const std::vector<Handle<GameObject>> queue = Queue();
    for (const Handle<GameObject>& building : {level.startHousing_, level.startIndustry_}) {
        Resource* resource = Of(building);
        SCOPED_TRACE(building->GetArchetypeFile());
        EXPECT_FALSE(resource->IsPlaced());
        EXPECT_FALSE(resource->IsHeld());
        EXPECT_EQ(resource->GetPlanet(), nullptr);
        EXPECT_EQ(std::count(queue.begin(), queue.end(), building), 1);
        EXPECT_EQ(ListedOnStarter(resource), 0);
        CollisionMessage touch(building, level.mouseSelector_);
        building->SendMessage(&touch);
        EXPECT_TRUE(resource->IsHovered()) << "the cursor over it";
    }
    EXPECT_EQ(logic_.GetEconomy().GetResourcesOnMouse(), 0);
    EXPECT_EQ(Starter().GetResources().Size(), 1);
}

// A restart at 10 s: the old run's 13 s announcement never comes, nor its
// placement at 16 s; the new run announces at 8 and 13 s after the restart
// and places its own buildings 16 s after it.
TEST_F(MainLevelSetUpTest, ARestartAtTenSecondsDropsTheOldRunsTimers) {
    RunTo(10.0f);
    logic_.ChangeState(&Level());
    EXPECT_EQ(Level().levelTime_, 0.0f);
    RunTo(3.1f);
    EXPECT_FALSE(Announced(MainLevel1::kLocomotivesText));
    RunTo(6.1f);
    EXPECT_FALSE(Of(Level().startHousing_)->IsPlaced());
    RunTo(8.05f);
    EXPECT_TRUE(Announced(MainLevel1::kWelcomeText));
    RunTo(13.05f);
    EXPECT_TRUE(Announced(MainLevel1::kLocomotivesText));
    RunTo(16.05f);
    EXPECT_TRUE(Of(Level().startHousing_)->IsPlaced());
}

// The speech bubble: shown, game time stands still and the bubble follows
// its speaker; it ends when its time runs out, by a key, or when the speaker
// goes; afterwards the multiplier from before comes back. A second bubble
// during one, or a restart during one, keeps the multiplier from before.
TEST_F(MainLevelSetUpTest, TheSpeechBubbleStopsTimeAndGivesItBackHoweverItEnds) {
    MainLevel1& level = Level();
    Frames(2);
    core_.SetFrameTimeMultiplier(0.5f);
    const Handle<GameObject> speaker = level.startHousing_;
    Sprite* bubble = level.speechBubble_->GetComponent<Sprite>();
    enum Ending { TimeRunsOut, Key, SpeakerGoes, SecondBubble, Restart };
    for (Ending ending : {TimeRunsOut, Key, SecondBubble, Restart, SpeakerGoes}) {
        SCOPED_TRACE(int(ending));
        Handle<GameObject> who = speaker;
        if (ending == SpeakerGoes) who = factory_.CreateObject("Objects/Housing.kvd");
        level.ShowSpeechBubble(who, 50.0f, 35.0f, "Hello");
        Frames(1);
        EXPECT_EQ(core_.GetFrameTimeMultiplier(), 0.0f);
        EXPECT_EQ(level.speechBubble_->GetComponent<Sprite>()->size_, Vector2(50.0f, 35.0f));
        const float time = level.levelTime_;
        Frames(3);
        EXPECT_EQ(level.levelTime_, time);
        if (ending != SpeakerGoes) {
            const Vector3 at = speaker->GetComponent<Transform>()->position_;
            const Vector3 placed = level.speechBubble_->GetComponent<Transform>()->position_;
            EXPECT_EQ(placed, Vector3(at.x + 25.0f, at.y + 25.0f, 25.0f));
            EXPECT_NEAR(bubble->color_.w, 0.4f, 1e-5f);
        }
        switch (ending) {
            case TimeRunsOut:
                Frames(190);
                break;
            case Key: {
                AnnouncerList::Announce("waiting");
                VirtualKey press(0x20, true);
                input_->HandleMessage(&press);
                Frames(1);
                EXPECT_TRUE(AnnouncerList::GetInstance()->GetQueue().empty());
                VirtualKey release(0x20, false);
                input_->HandleMessage(&release);
                Frames(1);
                break;
            }
            case SpeakerGoes:
                who->Destroy();
                Frames(2);
                break;
            case SecondBubble:
                level.ShowSpeechBubble(speaker, 40.0f, 30.0f, "Again");
                Frames(200);
                break;
            case Restart:
                logic_.ChangeState(&level);
                bubble = level.speechBubble_->GetComponent<Sprite>();
                break;
        }
        EXPECT_EQ(core_.GetFrameTimeMultiplier(), 0.5f);
        EXPECT_FALSE(level.speaker_.IsValid());
        // A second of game time at half speed.
        Frames(130);
        EXPECT_EQ(bubble->color_.w, 0.0f);
    }
}

// The tooltip: shown at full alpha by the economy's call, fading 0.1 a
// frame and stopping at clear; its backdrop is a 45th of the screen a
// letter wide, plus 0.01.
TEST_F(MainLevelSetUpTest, TheTooltipFadesToClearAndItsBackdropFitsItsLetters) {
    MainLevel1& level = Level();
    logic_.GetEconomy().ShowTooltip("Factories");
    Text* text = level.mouseText_->GetComponent<Text>();
    Sprite* backdrop = level.mouseTextBackground_->GetComponent<Sprite>();
    EXPECT_EQ(text->color_.w, 1.0f);
    EXPECT_EQ(backdrop->color_.w, 1.0f);
    // A mouse point other than the last one seen: the tooltip moves.
    level.lastMouseWorld_ = Vector3(1.0f, 2.0f, 3.0f);
    Frames(1);
    EXPECT_NEAR(backdrop->size_.x, 0.21f, 1e-5f);
    EXPECT_NEAR(text->color_.w, 0.9f, 1e-5f);
    Frames(15);
    EXPECT_EQ(text->color_.w, 0.0f);
    EXPECT_EQ(backdrop->color_.w, 0.0f);
}

}  // namespace
}  // namespace Vantorin
