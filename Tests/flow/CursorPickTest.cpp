#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FrontScreenFixture.h"
#include "OfflineNetwork.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "core/KeyCodes.h"
#include "core/Transform.h"
#include "core/WindowMessages.h"
#include "flow/EconomyScreen.h"
#include "rendering/Model.h"
#include "rendering/Text.h"
#include "rendering/TextLayout.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"
#include "world/Resource.h"
#include "world/ResourceKind.h"

namespace Vantorin {
namespace {

// The Economy screen, on top of game logic's states as the game runs it,
// played through the window's input alone: the pointer moved over a waiting
// building or a planet, the mouse buttons and the space bar, with physics
// reporting the cursor's contacts.
class CursorPickTest : public FrontScreenFixture {
protected:
    CursorPickTest() { logic_->PushState(&screen_); }
    ~CursorPickTest() override {
        logic_->PopState();
        factory_.DestroyAll();
        offline_.Stop();
    }

    PlayerHud& Hud() {
        return *logic_->GetCombat().GetFirstPlayer()->GetOwner()->GetComponent<PlayerHud>();
    }
    void Click(uint8_t button = MouseButton::Left) {
        MouseButton down(button, MouseButton::Pressed);
        input_->HandleMessage(&down);
        RunFrames(2);
        MouseButton up(button, MouseButton::Released);
        input_->HandleMessage(&up);
        RunFrames(2);
    }
    void Space() {
        Key(KeyCode::Space, true);
        RunFrames(2);
        Key(KeyCode::Space, false);
        RunFrames(2);
    }
    // The pointer over a point of the game plane: moved until the mouse
    // point the game finds (where the drawn pointer aims) lies on it.
    void PointAt(const Vector3& point) {
        auto [x, y] = PixelOf(point);
        for (int i = 0; i < 3; ++i) {
            MoveMouse(x, y);
            RunFrames(2);
            const auto [foundX, foundY] = PixelOf(input_->GetMousePoint());
            x += PixelOf(point).first - foundX;
            y += PixelOf(point).second - foundY;
        }
        MoveMouse(x, y);
        RunFrames(3);
    }
    // The resources on the mouse, by the resources themselves.
    std::vector<GameObject*> Held() {
        std::vector<GameObject*> held;
        for (const Factory::ObjectPair& pair : factory_.GetObjects())
            if (const Resource* resource = ResourceOf(pair.second); resource && resource->IsHeld())
                held.push_back(pair.second);
        return held;
    }
    // Records the tooltip's texts, then shows them as before.
    std::vector<std::string>& RecordTooltips() {
        auto& show = logic_->GetEconomy().GetCalls().showTooltip;
        show = [this, shown = std::move(show)](const std::string& text) {
            tooltips_.push_back(text);
            if (shown) shown(text);
        };
        return tooltips_;
    }
    GameObject* Ghost(int kind) { return logic_->GetEconomy().GetGhost(kind).Get(); }
    bool GhostShown(int kind) { return Ghost(kind)->GetComponent<Model>()->visible_; }

    OfflineNetwork offline_;
    EconomyScreen screen_;
    std::vector<std::string> tooltips_;
};

// The cursor is drawn in front of the planets, far from the waiting
// buildings' depth, yet a click on one lifts it.
TEST_F(CursorPickTest, AClickOnAWaitingBuildingLiftsIt) {
    RunFrames(3);
    ASSERT_FALSE(Hud().GetItems().empty());
    GameObject* building = Hud().GetItems().back().Get();
    ASSERT_NE(building, nullptr);
    const Vector3 at = building->GetComponent<Transform>()->position_;
    EXPECT_FLOAT_EQ(at.z, PlayerHud::kWaitingDepth);
    const auto [x, y] = PixelOf(at);
    MoveMouse(x, y);
    RunFrames(3);
    EXPECT_FALSE(ResourceOf(building)->IsHeld());
    Click();
    EXPECT_TRUE(ResourceOf(building)->IsHeld());
    EXPECT_EQ(logic_->GetEconomy().GetResourcesOnMouse(), 1);
}

TEST_F(CursorPickTest, SpaceLiftsTheOldestWaitingBuildingOntoTheCursor) {
    RunFrames(3);
    ASSERT_GE(Hud().GetItems().size(), 2u);
    GameObject* oldest = Hud().GetItems().front().Get();
    GameObject* next = Hud().GetItems()[1].Get();
    Key(KeyCode::Space, true);
    RunFrames(3);
    Key(KeyCode::Space, false);
    RunFrames(1);
    EXPECT_TRUE(ResourceOf(oldest)->IsHeld());
    EXPECT_FALSE(ResourceOf(next)->IsHeld());
    EXPECT_EQ(Hud().GetItems().front().Get(), next);
}

// Space and the right button, again and again, with the pointer still over
// the space between the planets: each time the oldest waiting item alone is
// on the cursor, the one put back goes back to where it waited (nothing
// else is left under the cursor), and the tooltip names nothing while the
// cursor carries something.
TEST_F(CursorPickTest, CyclingTheQueueCarriesOneItemAndPutsEachBackWhereItWaited) {
    RunFrames(3);
    std::vector<std::pair<GameObject*, Vector3>> waiting;
    for (const Handle<GameObject>& item : Hud().GetItems())
        waiting.emplace_back(item.Get(), PositionOf(item.Get()));
    ASSERT_EQ(waiting.size(), 8u);
    const Vector3 between = (PositionOf(screen_.GetStarterPlanet().Get()) +
                             PositionOf(screen_.GetJoinedPlanet().Get())) *
                            0.5f;
    PointAt(between + Vector3(0.0f, -60.0f, 0.0f));
    std::vector<std::string>& tooltips = RecordTooltips();
    for (size_t turn = 0; turn <= waiting.size(); ++turn) {
        SCOPED_TRACE(turn);
        GameObject* oldest = Hud().GetItems().front().Get();
        Space();
        EXPECT_EQ(Held(), std::vector<GameObject*>{oldest});
        for (const auto& [object, at] : waiting) {
            if (object == oldest) continue;
            const Vector3 now = PositionOf(object);
            EXPECT_NEAR(now.x, at.x, 0.01f) << object->GetArchetypeFile();
            EXPECT_NEAR(now.y, at.y, 0.01f) << object->GetArchetypeFile();
        }
        EXPECT_EQ(tooltips, std::vector<std::string>{}) << oldest->GetArchetypeFile();
        tooltips.clear();
        Click(MouseButton::Right);
        EXPECT_TRUE(Held().empty());
        EXPECT_EQ(Hud().GetItems().back().Get(), oldest);
        tooltips.clear();
    }
}

// A building carried over a waiting bridge: the tooltip does not name the
// bridge, which is not what the cursor holds.
TEST_F(CursorPickTest, TheTooltipNamesNoOtherItemWhileTheCursorCarriesOne) {
    RunFrames(3);
    GameObject* bridge = nullptr;
    for (const Handle<GameObject>& item : Hud().GetItems())
        if (ResourceOf(item.Get())->GetKind() == ResourceKind::Bridge) bridge = item.Get();
    ASSERT_NE(bridge, nullptr);
    PointAt(PositionOf(bridge));
    std::vector<std::string>& tooltips = RecordTooltips();
    RunFrames(2);
    EXPECT_NE(std::find(tooltips.begin(), tooltips.end(), "Bridge"), tooltips.end())
        << "hovered while nothing is carried";
    Space();
    tooltips.clear();
    RunFrames(3);
    ASSERT_EQ(Held().size(), 1u);
    EXPECT_EQ(tooltips, std::vector<std::string>{});
}

// The ghost shows only while the carried house touches an explored planet:
// not once the pointer has left it, nor once the house is placed.
TEST_F(CursorPickTest, NoGhostRemainsOnceThePointerLeavesThePlanetOrTheHouseIsPlaced) {
    RunFrames(3);
    ASSERT_EQ(ResourceOf(Hud().GetItems().front().Get())->GetKind(), ResourceKind::Housing);
    Space();
    ASSERT_EQ(Held().size(), 1u);
    GameObject* house = Held().front();
    const Vector3 centre = PositionOf(screen_.GetStarterPlanet().Get());
    const Vector3 rim = centre + Vector3(80.0f, 12.0f, 0.0f);
    const Vector3 away = centre + Vector3(190.0f, -60.0f, 0.0f);
    PointAt(rim);
    EXPECT_TRUE(GhostShown(ResourceKind::Housing)) << "over the planet";
    PointAt(away);
    EXPECT_FALSE(GhostShown(ResourceKind::Housing)) << "the pointer left the planet";
    PointAt(rim);
    EXPECT_TRUE(GhostShown(ResourceKind::Housing)) << "over the planet again";
    Click();
    ASSERT_TRUE(ResourceOf(house)->IsPlaced());
    EXPECT_FALSE(GhostShown(ResourceKind::Housing)) << "placed";
    PointAt(away);
    EXPECT_FALSE(GhostShown(ResourceKind::Housing));
}

// The screen draws the pointer over everything where the mouse is, and a
// click with it on any waiting building lifts that building.
TEST_F(CursorPickTest, ThePointerIsDrawnAndEachWaitingBuildingAnswersAClick) {
    RunFrames(3);
    ASSERT_NE(graphics_->overlay_, nullptr);
    GameObject* pointer = graphics_->overlay_->Get();
    ASSERT_NE(pointer, nullptr);
    MoveMouse(kWidth / 2.0f, kHeight / 4.0f);
    RunFrames(2);
    EXPECT_NEAR(PositionOf(pointer).x, 0.0f, 1e-5f);
    MoveMouse(kWidth / 4.0f, kHeight / 4.0f);
    RunFrames(2);
    EXPECT_NEAR(PositionOf(pointer).x, -0.5f, 1e-5f);

    const std::vector<Handle<GameObject>> items(Hud().GetItems().begin(), Hud().GetItems().end());
    for (const Handle<GameObject>& item : items) {
        GameObject* building = item.Get();
        SCOPED_TRACE(building->GetArchetypeFile());
        // The pointer's body, which touches what a click lifts, follows 7
        // right of and 12 below the mouse point.
        PointAt(PositionOf(building) + Vector3(-7.0f, 12.0f, 0.0f));
        Click();
        EXPECT_EQ(Held(), std::vector<GameObject*>{building});
        Click(MouseButton::Right);
        EXPECT_TRUE(Held().empty());
    }
}

// A tutorial bubble on the screen: game time stands still under it, and a
// name without colour markup of its own is written in black on the white
// bubble.
TEST_F(CursorPickTest, TheBubbleStopsTimeAndWritesAPlainNameInBlack) {
    RunFrames(3);
    const Handle<GameObject> speaker = Hud().GetItems().front();
    float multiplier = -1.0f;
    RunFrames(4, [&](int frame) {
        if (frame == 0) logic_->GetEconomy().ShowBubble(speaker, 50.0f, 35.0f, "Housing");
        if (frame == 3) multiplier = Core::Instance()->GetFrameTimeMultiplier();
    });
    EXPECT_EQ(multiplier, 0.0f);
    const Text* words = nullptr;
    for (const Factory::ObjectPair& pair : factory_.GetObjects())
        if (pair.second->GetArchetypeFile() == "Objects/SpeechBubbleText.kvd")
            words = pair.second->GetComponent<Text>();
    ASSERT_NE(words, nullptr);
    ASSERT_EQ(words->GetLetters().size(), 7u);
    const PackedColor black = TextLayout::PackColour({0.0f, 0.0f, 0.0f, 1.0f});
    for (const Letter* letter : words->GetLetters()) EXPECT_EQ(letter->corners_[0].color, black);
}

}  // namespace
}  // namespace Vantorin
