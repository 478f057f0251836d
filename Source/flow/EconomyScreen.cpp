/*
 * Runs the economy level: it loads the level, sorts its planets into starter, joined and lone,
 * joins the first two by a path, and queues the loose resources for the player. Each frame Step
 * advances the level's clock, the cursor and the camera. When VANTORIN_ECONOMY_SCRIPT switches it
 * on, a timed table then plays a session, mostly as network messages and input events like those a
 * player would cause. Handles found in Initialize (planets, train) are what the script aims at,
 * and Free clears them, so Initialize must come before Step and Free before the next Initialize.
 */
#include "flow/EconomyScreen.h"

#include <cstdlib>
#include <vector>

#include "combat/Player.h"
#include "core/Assert.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/KeyCodes.h"
#include "core/Math.h"
#include "core/Message.h"
#include "core/Transform.h"
#include "core/WindowMessages.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "input/Input.h"
#include "network/AddCartMessage.h"
#include "network/Network.h"
#include "network/NetworkIdComponent.h"
#include "network/PlaceResourceMessage.h"
#include "network/ReleaseResourceMessage.h"
#include "network/SelectCartMessage.h"
#include "network/SelectCometMessage.h"
#include "network/SelectResourceMessage.h"
#include "physics/Body.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"
#include "world/BaseResource.h"
#include "world/Bridge.h"
#include "world/Cart.h"
#include "world/Comet.h"
#include "world/EconomyRegistry.h"
#include "world/PassengerCart.h"
#include "world/Planet.h"
#include "world/Resource.h"
#include "world/ResourceKind.h"
#include "world/StopLight.h"

namespace Vantorin {

namespace {

// The script of VANTORIN_ECONOMY_SCRIPT: at `time` seconds, `action` on the
// n-th loose building of `kind` (counted in the level's order).
enum ScriptAction {
    Select,
    PlaceOnStarter,
    StackOnIndustry,
    PreviewJoined,
    PlaceOnJoined,
    Release,
    // The bridge, lifted, clicked on the starter planet and then on the
    // lone one, where it builds the path (and its comet comes).
    LiftBridge,
    BridgeToStarter,
    BridgeToLone,
    ToggleLight,
    // The space bar goes down or up, as the window would report it: the
    // first player's HUD lifts the oldest waiting building.
    SpaceDown,
    SpaceUp,
    // The pointer moves over the space between the planets, where what it
    // carries can be seen.
    PointerInView,
    // The landed comet clicked; the passenger cart it gave lifted from the
    // queue and dropped on the hero train.
    ClickComet,
    SelectCart,
    CoupleCart
};
// `kind` is -1 where the step names no building, and `index` counts from 0 among the loose
// buildings of that kind. `degrees` is read only by the two steps that place on a planet at a
// given angle.
struct ScriptStep {
    float time;
    ScriptAction action;
    int kind;
    int index;
    float degrees;
};
// Rows must stay in rising order of time: only the next row is tested, so an earlier time further
// down would wait for the rows above it. Rows also build on each other, as stacking needs an
// industry placed before it.
const ScriptStep kScript[] = {
    {0.2f, PointerInView, -1, 0, 0.0f},
    {0.3f, SpaceDown, -1, 0, 0.0f},
    {0.4f, SpaceUp, -1, 0, 0.0f},
    // Taken by the space bar already: the selection changes nothing then.
    {0.5f, Select, ResourceKind::Housing, 0, 0.0f},
    {1.0f, PlaceOnStarter, ResourceKind::Housing, 0, 120.0f},
    {1.5f, Select, ResourceKind::Industry, 0, 0.0f},
    {2.0f, PlaceOnStarter, ResourceKind::Industry, 0, 60.0f},
    {2.5f, Select, ResourceKind::Industry, 1, 0.0f},
    {3.0f, StackOnIndustry, ResourceKind::Industry, 1, 0.0f},
    {3.5f, Select, ResourceKind::Housing, 1, 0.0f},
    {4.0f, PreviewJoined, ResourceKind::Housing, 1, 200.0f},
    {5.0f, PlaceOnJoined, ResourceKind::Housing, 1, 200.0f},
    {5.5f, Select, ResourceKind::Industry, 2, 0.0f},
    {6.0f, Release, ResourceKind::Industry, 2, 0.0f},
    {6.5f, LiftBridge, ResourceKind::Bridge, 0, 0.0f},
    {7.0f, BridgeToStarter, ResourceKind::Bridge, 0, 0.0f},
    {7.5f, BridgeToLone, ResourceKind::Bridge, 0, 0.0f},
    {8.0f, ToggleLight, -1, 0, 0.0f},
    {9.0f, ToggleLight, -1, 0, 0.0f},
    {10.0f, ToggleLight, -1, 0, 0.0f},
    {12.0f, ClickComet, -1, 0, 0.0f},
    {12.5f, SelectCart, -1, 0, 0.0f},
    {13.0f, CoupleCart, -1, 0, 0.0f},
};

}  // namespace

// The clock and script position are reset before the check for the factory and game logic, so even
// a screen without them starts from zero, though with nothing loaded.
void EconomyScreen::Initialize() {
    time_ = 0.0f;
    scriptStep_ = 0;
    // Only the first character counts: empty or starting with 0 turns the script off, anything
    // else turns it on. When the variable is not set, scripted_ keeps the value it had.
    if (const char* script = std::getenv("VANTORIN_ECONOMY_SCRIPT"))
        scripted_ = script[0] != '\0' && script[0] != '0';
    // Step uses up quitAt_ when it quits, so the chosen time is kept apart in quitAtSeconds_ and
    // copied again at each start.
    quitAt_ = quitAtSeconds_;
    if (!Factory::Exists() || !GameLogic::Exists()) return;
    Factory* factory = Factory::Instance();
    GameLogic* logic = GameLogic::Instance();
    LoadLevelFile();

    std::vector<Handle<GameObject>> loose;
    for (const Factory::ObjectPair& pair : factory->GetObjects()) {
        GameObject* object = pair.second;
        const std::string& file = object->GetArchetypeFile();
        // The first RegularPlanet found becomes the joined one. Any further planet, a second
        // RegularPlanet included, lands in lone_, where the last one found wins.
        if (object->GetComponent<Planet>() != nullptr) {
            if (file.find("StarterPlanet") != std::string::npos)
                starter_ = object->GetHandle();
            else if (!joined_.IsValid() && file.find("RegularPlanet") != std::string::npos)
                joined_ = object->GetHandle();
            else
                lone_ = object->GetHandle();
        }
        if (ResourceOf(object) != nullptr) loose.push_back(object->GetHandle());
    }
    Planet* starter = starter_.IsValid() ? starter_->GetComponent<Planet>() : nullptr;
    Planet* joined = joined_.IsValid() ? joined_->GetComponent<Planet>() : nullptr;
    // A failed path is only logged; the screen goes on with the planets apart.
    if (starter != nullptr && joined != nullptr &&
        starter->CreatePath(joined) != Planet::PathCreated)
        LogError("The economy's two planets could not be joined.");

    EconomyRegistry& economy = logic->GetEconomy();
    economy.StarterPlanet() = starter_;
    MakeGhosts(economy);
    MakeSpeechBubble();
    MakeMouseSelector();
    MakePointer();
    // Comes after the bubble and the tooltip are made, so the economy's calls have something to
    // show from the start.
    TakeEconomyCalls(economy);
    // The loose buildings and carts wait in the player's queue, at half size.
    for (const Handle<GameObject>& building : loose) logic->AddToPlayerHud(building);
    train_ = MainLevel1::MakeHeroTrain(starter);
}

void EconomyScreen::Update() {
    Step(CoreFrameTime());
}

// The ghosts step before the script plays, so a preview the script makes in this frame counts for
// the ghost step of the next one. The time is a parameter, so the level can be stepped without the
// core's clock.
void EconomyScreen::Step(float frameTime) {
    time_ += frameTime;
    if (GameLogic::Exists()) StepGhosts(GameLogic::Instance()->GetEconomy());
    StepCursor();
    UpdateSpeechBubble();
    FollowWithCamera(Graphics::Exists() ? Graphics::Instance()->GetActiveCamera() : nullptr);
    if (scripted_) PlayScript();
    // A picture of a chosen moment of the script: the program ends after
    // this frame (the screenshot is taken on the way out).
    if (quitAt_ >= 0.0f && time_ >= quitAt_ && Core::Exists()) {
        // A negative time means no quit is pending, so the message goes out once only.
        quitAt_ = -1.0f;
        Message quit(MessageType::Quit);
        Core::Instance()->Broadcast(&quit);
    }
}

// Moves only the target's x and y, and only while the player is being followed; the target's z
// stays as it was.
void EconomyScreen::FollowWithCamera(Camera* camera) {
    const Player* player =
        GameLogic::Exists() ? GameLogic::Instance()->GetCombat().GetFirstPlayer() : nullptr;
    if (player == nullptr || !player->following_ || player->GetBody() == nullptr) return;
    if (camera == nullptr) return;
    camera->target_.x = player->GetBody()->position_.x;
    camera->target_.y = player->GetBody()->position_.y;
}

void EconomyScreen::PlayScript() {
    constexpr int kSteps = sizeof(kScript) / sizeof(kScript[0]);
    // The held building set beside the joined planet shows its ghost every
    // frame until it is placed, as a building the cursor holds there would.
    if (Resource* held = ResourceOf(previewing_.Get()); held != nullptr && joined_.IsValid())
        held->PreviewPlacement(joined_->GetComponent<Planet>());
    // At most one step is played per call, so a slow frame delays steps rather than dropping them:
    // with frames of 0.5 s, the row for 0.2 s plays at 0.5 s and the row for 0.3 s at 1.0 s.
    if (scriptStep_ >= kSteps || time_ < kScript[scriptStep_].time || !Network::Exists()) return;
    const ScriptStep& step = kScript[scriptStep_];
    // These steps wait for something the game brings in its own time, a landed comet or its cart.
    // They are tried again each frame until they succeed, and hold back the rows after them.
    if (step.action == ClickComet || step.action == SelectCart || step.action == CoupleCart) {
        if (PlayCartStep(step.action)) ++scriptStep_;
        return;
    }
    // The other steps are used up before they are tried, so one that finds no building is skipped
    // and cannot stall the script.
    ++scriptStep_;
    if (step.action == PointerInView) {
        if (!Graphics::Exists() || !Input::Exists()) return;
        const auto& buffer = Graphics::Instance()->presentParams_;
        // Half the width and 0.4 of the height of the back buffer: 1280 by 720 gives the point
        // (640, 288).
        MouseMove move(0.5f * static_cast<float>(buffer.backBufferWidth),
                       0.4f * static_cast<float>(buffer.backBufferHeight));
        Input::Instance()->HandleMessage(&move);
        return;
    }
    // Down and up are separate rows, and one row plays per frame, so the input system sees the key
    // held for at least one frame.
    if (step.action == SpaceDown || step.action == SpaceUp) {
        VirtualKey key(KeyCode::Space, step.action == SpaceDown);
        if (Input::Exists()) Input::Instance()->HandleMessage(&key);
        return;
    }
    if (step.action == ToggleLight) {
        for (const Factory::ObjectPair& pair : Factory::Instance()->GetObjects())
            if (StopLight* light = pair.second->GetComponent<StopLight>()) light->Toggle();
        return;
    }
    // The loose building the step names.
    Handle<GameObject> building;
    int seen = 0;
    for (const Factory::ObjectPair& pair : Factory::Instance()->GetObjects()) {
        Resource* resource = ResourceOf(pair.second);
        if (resource == nullptr || resource->IsTypeObject() || resource->GetKind() != step.kind)
            continue;
        // Placed buildings still count, so numbers do not shift as the script goes on: with
        // industry 0 already on the starter planet, index 1 still means the second industry.
        if (seen++ == step.index) {
            building = pair.second->GetHandle();
            break;
        }
    }
    Resource* resource = ResourceOf(building.Get());
    if (resource == nullptr) return;
    Network* network = Network::Instance();
    // Placing goes through the message route with this machine's player id, rather than changing
    // the resource directly.
    auto place = [&](const Handle<GameObject>& planet, float angle) {
        if (auto* message = network->CreateMessage<PlaceResourceMessage>()) {
            message->resourceId_ = NetworkIdOf(building.Get());
            message->playerId_ = network->GetPlayerId();
            message->planetId_ = NetworkIdOf(planet.Get());
            message->angle_ = angle;
            Resource::Route(message);
        }
    };
    switch (step.action) {
        case Select:
            if (auto* message = network->CreateMessage<SelectResourceMessage>()) {
                message->resourceId_ = NetworkIdOf(building.Get());
                message->selectorId_ = NetworkIdOf(mouseSelector_.Get());
                message->playerId_ = network->GetPlayerId();
                Resource::Route(message);
            }
            break;
        case PlaceOnStarter:
            place(starter_, step.degrees * kDegree);
            break;
        case StackOnIndustry: {
            // Onto the first industry placed: the same angle touches it.
            for (const Factory::ObjectPair& pair : Factory::Instance()->GetObjects()) {
                Resource* below = ResourceOf(pair.second);
                // The building being stacked is not matched here as long as it is only held, not
                // placed. With no industry placed, nothing is sent.
                if (below != nullptr && below->IsPlaced() &&
                    below->GetKind() == ResourceKind::Industry) {
                    place(starter_, below->GetAngle());
                    break;
                }
            }
            break;
        }
        case PreviewJoined: {
            // What a held building touching the planet shows.
            Planet* planet = joined_.IsValid() ? joined_->GetComponent<Planet>() : nullptr;
            if (Transform* transform = building->GetComponent<Transform>())
                transform->position_ = PositionOf(joined_.Get()) + Vector3(-120.0f, 0.0f, 0.0f);
            if (planet != nullptr) resource->PreviewPlacement(planet);
            // Not selectable while the script holds it beside the planet; PlaceOnJoined gives that
            // back, so the two steps belong together.
            resource->SetSelectable(false);
            previewing_ = building;
            break;
        }
        case PlaceOnJoined:
            // Cleared first, or the top of PlayScript would go on previewing a building that has
            // been placed.
            previewing_ = Handle<GameObject>();
            resource->SetSelectable(true);
            place(joined_, step.degrees * kDegree);
            break;
        case Release:
            if (auto* message = network->CreateMessage<ReleaseResourceMessage>()) {
                message->resourceId_ = NetworkIdOf(building.Get());
                Resource::Route(message);
            }
            break;
        // A bridge is lifted and clicked on this machine alone, as the
        // cursor's clicks do.
        case LiftBridge:
            if (auto* bridge = dynamic_cast<Bridge*>(resource)) bridge->Lift();
            break;
        case BridgeToStarter:
        case BridgeToLone: {
            // The same bridge is clicked on two planets in two steps, the starter first; a
            // resource that is not a Bridge is left alone.
            const Handle<GameObject>& end = step.action == BridgeToStarter ? starter_ : lone_;
            auto* bridge = dynamic_cast<Bridge*>(resource);
            if (bridge != nullptr && end.IsValid())
                bridge->ClickPlanet(end->GetComponent<Planet>());
            break;
        }
        default:
            break;
    }
}

// True when the step is done, false to be called again next frame. The caller has already checked
// that the network exists.
bool EconomyScreen::PlayCartStep(int action) {
    Network* network = Network::Instance();
    // The passenger cart no train has: the comet's.
    Handle<GameObject> freeCart;
    for (const Factory::ObjectPair& pair : Factory::Instance()->GetObjects()) {
        const Cart* cart = Cart::Of(pair.second);
        // A cart counts as free until a train has it, so CoupleCart finds the cart again after
        // SelectCart. With several free ones the last in the factory's order is taken.
        if (cart != nullptr && !cart->GetTrain().IsValid() &&
            pair.second->GetComponent<PassengerCart>() != nullptr)
            freeCart = pair.second->GetHandle();
    }
    if (action == ClickComet) {
        for (const Factory::ObjectPair& pair : Factory::Instance()->GetObjects()) {
            const Comet* comet = pair.second->GetComponent<Comet>();
            // A comet still in flight or already dismissed is passed over; if no other is found,
            // the step waits.
            if (comet == nullptr || !comet->HasLanded() || comet->IsDismissed()) continue;
            if (auto* message = network->CreateMessage<SelectCometMessage>()) {
                message->cometId_ = NetworkIdOf(pair.second);
                Resource::Route(message);
            }
            return true;
        }
        return false;
    }
    // Clicking the comet need not yield the cart at once, so both cart steps wait here until it
    // exists.
    if (!freeCart.IsValid()) return false;
    if (action == SelectCart) {
        if (auto* message = network->CreateMessage<SelectCartMessage>()) {
            message->cartId_ = NetworkIdOf(freeCart.Get());
            message->selectorId_ = NetworkIdOf(mouseSelector_.Get());
            message->playerId_ = network->GetPlayerId();
            Resource::Route(message);
        }
        return true;
    }
    if (auto* message = network->CreateMessage<AddCartMessage>()) {
        message->cartId_ = NetworkIdOf(freeCart.Get());
        message->trainId_ = NetworkIdOf(train_.Get());
        Resource::Route(message);
    }
    return true;
}

// The level's objects go first, as LeaveCursor expects. Clearing the handles matters for the next
// start: Initialize takes a RegularPlanet as the joined one only while joined_ is not valid.
void EconomyScreen::Free() {
    EndLevel();
    LeaveCursor(GameLogic::Exists() ? &GameLogic::Instance()->GetEconomy() : nullptr);
    starter_ = joined_ = lone_ = train_ = previewing_ = Handle<GameObject>();
}

}  // namespace Vantorin
