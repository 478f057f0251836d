#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "FullDisk.h"
#include "MatchAliensPart.h"
#include "MatchDeterminism.h"
#include "MatchPlayerPart.h"
#include "MatchRocketsPart.h"
#include "MatchShipsPart.h"
#include "MatchWeaponsPart.h"
#include "combat/AIBot.h"
#include "combat/Competitor.h"
#include "combat/GenericAIStates/PathFindingState.h"
#include "combat/Health.h"
#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "core/KeyCodes.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "flow/MainLevel1.h"
#include "network/NetworkIdComponent.h"
#include "network/PlaceResourceMessage.h"
#include "network/SelectResourceMessage.h"
#include "physics/Body.h"
#include "physics/Shape.h"
#include "world/BaseResource.h"
#include "world/Cart.h"
#include "world/Comet.h"
#include "world/EconomyRegistry.h"
#include "world/Planet.h"
#include "world/Region.h"
#include "world/Resource.h"
#include "world/SpawnPoint.h"
#include "world/StopLight.h"
#include "world/Train.h"
#include "world/Transportable.h"
#include "world/ViewCircle.h"
#include "world/Worker.h"

namespace Vantorin {
namespace {

// Every object in id order: its file, its transform and its network id.
void HashObjects(Match& match, MatchHash& hash) {
    for (const Factory::ObjectPair& pair : match.GetFactory().GetObjects()) {
        const GameObject* object = pair.second;
        hash.AddId(pair.first);
        hash.Add(object->GetArchetypeFile());
        if (const Transform* transform = object->GetComponent<Transform>()) {
            hash.Add(transform->position_);
            const Quaternion& rotation = transform->rotation_;
            for (float value : {rotation.x, rotation.y, rotation.z, rotation.w}) hash.Add(value);
        }
        if (const auto* id = object->GetComponent<NetworkIdComponent>())
            hash.Add(id->GetNetworkId());
    }
}

// The map of the world: the planets in the order of their numbers, the
// regions in order with their neighbour links, the view circles, the spawn
// points and the planet kinds' weights. Planet numbers count over the whole
// program, not the match: their order goes in, they do not.
void HashWorld(Match& match, MatchHash& hash) {
    WorldRegistry& world = match.GetLogic().GetWorld();
    std::vector<const Planet*> planets;
    for (const auto& entry : world.GetPlanets()) planets.push_back(entry.second);
    std::sort(planets.begin(), planets.end(),
              [](const Planet* a, const Planet* b) { return a->GetId() < b->GetId(); });
    for (const Planet* planet : planets) {
        hash.AddOwner(planet);
        hash.Add(planet->GetType());
    }
    for (const Region* region : world.GetRegions()) {
        hash.AddOwner(region);
        for (const RegionLink& link : region->GetNeighbours()) {
            hash.Add(link.first);
            hash.AddOwner(link.second.region);
            hash.Add(link.second.point);
        }
    }
    for (const ViewCircle* circle : world.GetViewCircles()) {
        hash.AddOwner(circle);
        hash.Add(circle->viewSize_);
        hash.Add(circle->cell_ != nullptr ? circle->cell_->index_ : -1);
    }
    for (const SpawnPoint* point : world.GetSpawnPoints().GetAll()) {
        hash.AddOwner(point);
        hash.Add(point->team_);
    }
    for (const auto& entry : world.GetPlanetTypes().GetEntries()) hash.Add(entry.weight);
}

// The main level's grid: every cell by index with its place, state and
// planets, then the frontier and the revealed cells in their order.
void HashGrid(Match& match, MatchHash& hash) {
    const WorldGrid& grid = match.GetLevel().GetWorldGrid();
    hash.Add(grid.GetCellCount());
    hash.Add(grid.GetHiddenPlanets());
    std::vector<const WorldCell*> cells{grid.GetOrigin()};
    cells.insert(cells.end(), grid.GetCells().begin(), grid.GetCells().end());
    for (const WorldCell* cell : cells) {
        hash.Add(cell->index_);
        hash.Add(cell->position_);
        hash.Add(cell->tileCode_);
        hash.Add(cell->revealed_);
        hash.Add(cell->settled_);
        hash.AddId(cell->value_.GetId());
        for (const Handle<GameObject>& object : cell->objects_) hash.AddId(object.GetId());
    }
    for (const WorldCell* cell : grid.GetFrontier()) hash.Add(cell->index_);
    for (const WorldCell* cell : grid.GetRevealed()) hash.Add(cell->index_);
}

// The match's registries: players, competitors and the teams.
void HashCombat(Match& match, MatchHash& hash) {
    CombatRegistry& combat = match.GetLogic().GetCombat();
    for (const Player* player : combat.GetPlayers()) hash.AddOwner(player);
    for (const Competitor& competitor : combat.GetCompetitors()) hash.AddOwner(&competitor);
    for (int team = 0; team < CombatRegistry::kTeamCount; ++team) {
        const Team& entry = combat.GetTeam(team);
        hash.Add(entry.score_);
        hash.Add(entry.deaths_);
        hash.AddId(entry.leader_.GetId());
        for (const Competitor* member : entry.members_) hash.AddOwner(member);
    }
    hash.Add(combat.IsPaused());
}

// A bot state that waits until the match changes the machine.
class WaitingForTheMatch : public State {};

// Two bots on the rim of the first planet revealed (at frame 20), each machine waiting (state 0) or
// finding a path (state 1), and a spawn point above the planet. Both search
// at frame 60 and again (their routes held) at 240, once the player has
// revealed more of the world; the first kills the second at frame 120,
// which waits at the spawn point and comes back three seconds later.
void BotsFindPaths(Match& match) {
    // Made once the first planets have been revealed.
    auto bots = std::make_shared<std::vector<Handle<GameObject>>>();
    match.At(20, [&match, bots] {
        WorldRegistry& world = match.GetLogic().GetWorld();
        ASSERT_FALSE(world.GetRegions().empty());
        const Region* home = world.GetRegions().front();
        const Vector3 centre = home->GetTransform()->position_;
        const float rim = home->GetBody()->GetShape()->GetSize(0) + 5.0f;
        Factory& factory = match.GetFactory();
        for (const Vector3& side : {Vector3(0, 1, 0), Vector3(1, 0, 0)}) {
            GameObject* bot = factory.CreateObject("Objects/Bot.kvd").Get();
            ASSERT_NE(bot, nullptr);
            bot->GetComponent<Body>()->SetPosition(centre + side * rim);
            auto* machine = bot->GetComponent<StateMachine>();
            machine->AddState(new WaitingForTheMatch);
            machine->AddState(new GenericAIStates::PathFindingState);
            machine->SetInitialState(0);
            bots->push_back(bot->GetHandle());
        }
        GameObject* point = factory.CreateObject("Objects/SpawnPoint.kvd").Get();
        ASSERT_NE(point, nullptr);
        point->GetComponent<Transform>()->position_ = centre + Vector3(0, 3 * rim, 0);
    });
    for (int frame : {60, 240})
        match.At(frame, [bots] {
            for (const Handle<GameObject>& bot : *bots)
                bot->GetComponent<StateMachine>()->ChangeState(1);
        });
    match.At(120, [bots] {
        ASSERT_EQ(bots->size(), 2u);
        for (int hit = 0; hit < 4; ++hit)
            (*bots)[1]->GetComponent<Competitor>()->TakeDamage((*bots)[0]);
    });
}

// Every competitor's state, health and pending calls in the registry's
// order, then every bot's regions, route, shared health and machine state in
// the objects' order.
void HashBots(Match& match, MatchHash& hash) {
    for (const Competitor& competitor : match.GetLogic().GetCombat().GetCompetitors()) {
        hash.AddOwner(&competitor);
        hash.Add(competitor.dead_);
        hash.Add(competitor.protected_);
        hash.Add(competitor.health_);
        hash.Add(competitor.kills_);
        hash.Add(competitor.deaths_);
        hash.AddId(competitor.spawnPoint_.GetId());
        hash.Add(competitor.facing_);
        hash.Add(competitor.rideTime_);
        hash.AddEventId(competitor.GetRespawnCall().GetId());
        hash.AddEventId(competitor.GetProtectionEndCall().GetId());
    }
    for (const Factory::ObjectPair& pair : match.GetFactory().GetObjects()) {
        AIBot* bot = pair.second->GetComponent<AIBot>();
        if (bot == nullptr) continue;
        hash.AddId(pair.first);
        hash.AddOwner(bot->GetRegion());
        hash.AddOwner(bot->GetTargetRegion());
        hash.Add(bot->isNear_);
        hash.Add(bot->GetPath().Size());
        for (const PathLeg& leg : bot->GetPath()) {
            hash.AddOwner(leg.from);
            hash.AddOwner(leg.to);
        }
        const Health* health = bot->GetHealth();
        hash.Add(health != nullptr ? health->health_ : -1);
        // Alien buildings are bots without a machine.
        const StateMachine* machine = pair.second->GetComponent<StateMachine>();
        hash.Add(machine != nullptr ? machine->GetCurrentState() : -1);
    }
}

// The economy: a starter planet below the player's start, a house and an
// industry lifted and placed on it by routed actions, the house's worker
// taken to the industry (as a passenger cart will) for a shift that ends
// in a product drawn from the industry's shared random numbers.
void BuildAndWork(Match& match) {
    Factory& factory = match.GetFactory();
    GameObject* planet = factory.CreateObject("Objects/StarterPlanet.kvd", false).Get();
    planet->GetComponent<Transform>()->position_ = Vector3(0.0f, -700.0f, 0.0f);
    planet->Initialize();
    match.GetLogic().GetEconomy().StarterPlanet() = planet->GetHandle();
    // The player takes the products into its HUD queue.
    Player* player = match.GetLogic().GetCombat().GetFirstPlayer();
    if (player != nullptr && player->GetOwner()->GetComponent<PlayerHud>() == nullptr) {
        auto* hud = new PlayerHud;
        if (player->GetOwner()->AddComponent(hud))
            hud->Initialize();
        else
            delete hud;
    }
    const Handle<GameObject> house = factory.CreateObject("Objects/Housing.kvd");
    const Handle<GameObject> industry = factory.CreateObject("Objects/Industry.kvd");
    const Handle<GameObject> planetHandle = planet->GetHandle();
    auto idOf = [](const Handle<GameObject>& object) {
        return object->GetComponent<NetworkIdComponent>()->GetNetworkId();
    };
    auto select = [&match, idOf](Handle<GameObject> building) {
        auto* message = match.GetNetwork().CreateMessage<SelectResourceMessage>();
        message->resourceId_ = idOf(building);
        message->selectorId_ = idOf(building);
        match.GetRouter().RouteMessage(NetworkMessageBundleConst{message, -1});
    };
    auto place = [&match, idOf, planetHandle](Handle<GameObject> building, float angle) {
        auto* message = match.GetNetwork().CreateMessage<PlaceResourceMessage>();
        message->resourceId_ = idOf(building);
        message->planetId_ = idOf(planetHandle);
        message->angle_ = angle;
        match.GetRouter().RouteMessage(NetworkMessageBundleConst{message, -1});
    };
    match.At(10, [=] { select(house); });
    match.At(20, [=] { place(house, 2.0f); });
    match.At(30, [=] { select(industry); });
    match.At(40, [=] { place(industry, 2.2f); });
    match.At(50, [=] {
        Resource* from = ResourceOf(house.Get());
        Resource* to = ResourceOf(industry.Get());
        Transportable* worker = from != nullptr ? from->GetTransportable() : nullptr;
        if (worker == nullptr || to == nullptr) return;
        from->SetTransportable(nullptr);
        to->SetTransportable(worker);
        worker->SetHolder(to);
    });
}

// The resources (kind, planet, angle, held, placed) and workers (holder,
// busy, timer) in object order, and the placement side.
void HashEconomy(Match& match, MatchHash& hash) {
    for (const Factory::ObjectPair& pair : match.GetFactory().GetObjects()) {
        if (const Resource* resource = ResourceOf(pair.second)) {
            hash.AddId(pair.first);
            hash.Add(resource->GetKind());
            hash.AddOwner(resource->GetPlanet());
            hash.Add(resource->GetAngle());
            hash.Add(resource->IsHeld());
            hash.Add(resource->IsPlaced());
        }
        if (const Worker* worker = pair.second->GetComponent<Worker>()) {
            const Transportable* transportable = worker->GetTransportable();
            hash.AddId(pair.first);
            hash.AddOwner(transportable != nullptr ? transportable->GetHolder() : nullptr);
            hash.Add(transportable != nullptr && transportable->busy_);
            hash.Add(worker->GetTimer());
        }
    }
    hash.Add(match.GetLogic().GetEconomy().PlacementSide());
    hash.Add(match.GetLogic().GetEconomy().GetResourcesOnMouse());
}

// The first player's HUD: the space bar, held for ten frames, takes the
// oldest of the main level's waiting start buildings onto the mouse; the
// others spin at their depth.
void TakeFromHud(Match& match) {
    match.Press(100, KeyCode::Space);
    match.Release(110, KeyCode::Space);
}

// The first player's HUD: the start buildings waiting in it, by id.
void HashHud(Match& match, MatchHash& hash) {
    Player* player = match.GetLogic().GetCombat().GetFirstPlayer();
    const PlayerHud* hud =
        player != nullptr ? player->GetOwner()->GetComponent<PlayerHud>() : nullptr;
    if (hud == nullptr) return;
    hash.Add(static_cast<uint32_t>(hud->GetItems().size()));
    for (const Handle<GameObject>& item : hud->GetItems()) hash.AddId(item.GetId());
}

// Comets and a stop light: a planet beside the economy's starter planet and
// a path opened to it (its comet flies in from the view's corner), a comet
// made at the start, and a stop light clicked twice and once more.
void CometsAndStopLight(Match& match) {
    Factory& factory = match.GetFactory();
    GameObject* planet = factory.CreateObject("Objects/RegularPlanet.kvd", false).Get();
    planet->GetComponent<Transform>()->position_ = Vector3(450.0f, -700.0f, 0.0f);
    planet->Initialize();
    // Without a renderer there is no camera to fly in from: this one comes
    // from high above the new planet.
    if (GameObject* comet = factory.CreateObject("Objects/Comet.kvd").Get())
        comet->GetComponent<Comet>()->Launch(Vector3(150.0f, -300.0f, -1000.0f),
                                             Vector3(450.0f, -700.0f, 0.0f));
    const Handle<GameObject> light = factory.CreateObject("Objects/StopLight.kvd");
    const Handle<GameObject> joined = planet->GetHandle();
    Match* played = &match;
    match.At(60, [played, joined] {
        GameObject* starter = played->GetLogic().GetEconomy().StarterPlanet().Get();
        if (starter != nullptr && joined.IsValid())
            starter->GetComponent<Planet>()->CreatePath(joined->GetComponent<Planet>());
    });
    for (int frame : {100, 160, 220})
        match.At(frame, [light] {
            if (light.IsValid()) light->GetComponent<StopLight>()->Toggle();
        });
}

// The comets (curve parameter, landed, dismissed, spin) and the stop
// lights' states, in object order.
void HashWayside(Match& match, MatchHash& hash) {
    for (const Factory::ObjectPair& pair : match.GetFactory().GetObjects()) {
        if (const Comet* comet = pair.second->GetComponent<Comet>()) {
            hash.AddId(pair.first);
            hash.Add(comet->GetT());
            hash.Add(comet->HasLanded());
            hash.Add(comet->IsDismissed());
            hash.Add(comet->GetSpinAngle());
        }
        if (const StopLight* light = pair.second->GetComponent<StopLight>()) {
            hash.AddId(pair.first);
            hash.Add(light->GetState());
        }
    }
}

// The trains: three planets in a row, joined by two paths, far below the
// player, and the hero train with three passenger carts routed over both.
void RunTrains(Match& match) {
    Factory& factory = match.GetFactory();
    std::vector<Planet*> planets;
    for (int k = 0; k < 3; ++k) {
        GameObject* planet = factory.CreateObject("Objects/RegularPlanet.kvd", false).Get();
        planet->GetComponent<Transform>()->position_ = Vector3(400.0f * k, -3000.0f, 0.0f);
        planet->Initialize();
        planets.push_back(planet->GetComponent<Planet>());
    }
    planets[0]->CreatePath(planets[1]);
    planets[1]->CreatePath(planets[2]);
    Train* train = factory.CreateObject("Objects/HeroTrain.kvd")->GetComponent<Train>();
    train->Current() = planets[0]->GetOwner()->GetHandle();
    train->Next() = planets[0]->GetOwner()->GetHandle();
    train->AddDestination(planets[1]->GetOwner()->GetHandle());
    train->AddDestination(planets[2]->GetOwner()->GetHandle());
    for (int k = 0; k < 3; ++k)
        train->AddCart(factory.CreateObject("Objects/PassengerCart.kvd").GetId());
}

// Every cart's route and place (the locomotive's among them) in object order.
void HashTrains(Match& match, MatchHash& hash) {
    for (const Factory::ObjectPair& pair : match.GetFactory().GetObjects()) {
        const Cart* cart = Cart::Of(pair.second);
        if (cart == nullptr) continue;
        hash.AddId(pair.first);
        hash.AddId(cart->GetCurrent().GetId());
        hash.AddId(cart->GetNext().GetId());
        hash.Add(cart->GetPlace().progress);
        hash.Add(cart->GetPlace().onPlanet);
        for (const Handle<GameObject>& planet : cart->GetDestinations()) hash.AddId(planet.GetId());
    }
}

// The player is pushed up and right, turns up and left, then stops.
void FlyTurnStop(Match& match) {
    match.Press(0, KeyCode::Letter('W'));
    match.Press(0, KeyCode::Letter('D'));
    match.Release(150, KeyCode::Letter('D'));
    match.Press(150, KeyCode::Letter('A'));
    match.Release(300, KeyCode::Letter('W'));
    match.Release(300, KeyCode::Letter('A'));
}

// The main level's own timers, the bubble's saved multiplier and the start
// buildings it placed at 16 s.
void HashMainLevel(Match& match, MatchHash& hash) {
    MainLevel1& level = match.GetLogic().GetMainLevel1();
    hash.Add(level.levelTime_);
    hash.Add(level.fadeInDone_);
    hash.Add(level.bubbleTime_);
    hash.Add(level.savedTimeMultiplier_);
    hash.Add(level.bubbleHoldsTime_);
    for (const Handle<GameObject>& building : {level.startHousing_, level.startIndustry_}) {
        const Resource* resource = ResourceOf(building.Get());
        hash.AddId(building.GetId());
        hash.Add(resource != nullptr && resource->IsPlaced());
        hash.Add(resource != nullptr ? resource->GetAngle() : 0.0f);
    }
}

// The parts of the match, each system's state after its own: a gameplay
// system appends its part here (see MatchDeterminism.h).
std::vector<MatchPart> MatchParts() {
    return {
        {"objects", nullptr, HashObjects},
        {"world", FlyTurnStop, HashWorld},
        {"grid", nullptr, HashGrid},
        {"combat", nullptr, HashCombat},
        {"bots", BotsFindPaths, HashBots},
        {"economy", BuildAndWork, HashEconomy},
        {"hud", TakeFromHud, HashHud},
        RocketsPart(),
        {"wayside", CometsAndStopLight, HashWayside},
        {"trains", RunTrains, HashTrains},
        AliensPart(),
        ShipsPart(),
        {"main level", nullptr, HashMainLevel},
        PlayerPart(),
        WeaponsPart(),
    };
}

// Past the start buildings (16 s) and the first change of the planets'
// weather (20 s), with the level's bubbles holding game time on the way.
constexpr int kFrames = 1800;
constexpr unsigned kSeed = 2026;
// The state it ends in. Changes only when the match is meant to change: then
// record the new value, and say why in the commit message.
constexpr uint64_t kExpected = 0x1404b3cba7859894ull;

// Each part is traced every this many frames: where two runs part, the
// failure names the first moment and the parts that differ then.
constexpr int kTraceEvery = 30;

// `levelTime`, when given, receives the main level's time at the end.
uint64_t PlayMatch(unsigned seed, MatchTrace* trace = nullptr, float* levelTime = nullptr) {
    Match match(seed);
    if (trace != nullptr) match.TraceInto(trace, kTraceEvery);
    const uint64_t hash = match.Play(kFrames, MatchParts());
    if (levelTime != nullptr) *levelTime = match.GetLevel().levelTime_;
    return hash;
}

// The main level, seeded, from its real set-up, over 20 s of level time: a
// player who is pushed, turns and stops, zooms, fires, follows a train, dies
// and comes back with the rocket launcher, rides a rocket, dies again and
// comes back with the burrower, digs in and fires a burst, and two bots who search routes between
// the revealed planets, one killing the other, which comes back at a spawn
// point, a house whose worker works a shift, the start buildings waiting in
// the first player's HUD (the oldest taken with the space bar), comets flying in (one for a new
// path) and a stop light clicked, the start buildings placed and the
// planets' weather changing: the world it generates and reveals, every
// object, the registries, the competitors and the bots' routes, the rockets,
// cannon shots and medic's arms (a rocket hitting a bot, a ridden one going
// off by its fuse, a grab arm thrown, a cannon's shot caught by another),
// the aliens (the mind expanding and paid for ships, a turret on its home
// planet shooting at its buildings), the alien ships (circling, crossing,
// visiting, attacking and abducting) and the gunner's and digger's shots come
// out the same on every run and in every configuration, as every peer of a
// networked match must see them.
TEST(MatchDeterminismTest, ASeededMatchEndsInTheStoredState) {
    MatchTrace firstTrace, secondTrace;
    float levelTime = 0.0f;
    const uint64_t first = PlayMatch(kSeed, &firstTrace, &levelTime);
    EXPECT_GT(levelTime, 20.0f);
    EXPECT_EQ(first, PlayMatch(kSeed, &secondTrace))
        << FirstDifference(firstTrace, secondTrace, MatchParts());
    EXPECT_NE(first, PlayMatch(kSeed + 1));
    EXPECT_EQ(first, kExpected) << std::hex << "0x" << first;
}

// A copy of the program (a peer on this machine, a test beside this one)
// that loads the match and stops part-way through every file it writes, as
// on a full disk, where a copy a busy machine holds up only pauses: the
// files it leaves are whole, and the next match loads them and ends as it
// would alone. Every load brings the main camera's file up to date.
TEST(MatchDeterminismTest, ACopyStoppedMidWriteLeavesTheNextMatchAsItWould) {
    const std::string camera =
        std::string(TestPaths::kSourceFolder) + "/Components/Cameras/MainCamera.kvd";
    auto read = [&camera] {
        std::stringstream text;
        text << std::ifstream(camera, std::ios::binary).rdbuf();
        return text.str();
    };
    const std::string before = read();
    {
        // Every write stops at its first byte.
        FullDisk full;
        ASSERT_TRUE(full.Holds());
        Match copy(kSeed);
        copy.Play(1, {});
        full.End();
    }
    const std::string left = read();
    const uint64_t hash = PlayMatch(kSeed);
    // Put back for the tests that follow, should the copy have broken it.
    if (left != before) std::ofstream(camera, std::ios::binary) << before;
    EXPECT_EQ(left, before);
    EXPECT_EQ(hash, kExpected) << std::hex << "0x" << hash;
}

// However fast the clock runs against the frames (still, as on a machine
// far faster than this one, or a fifth of a second a reading, as on one too
// busy to keep up, where every frame and stopwatch looks long), the match
// takes its time only from its frames.
TEST(MatchDeterminismTest, AnyPaceOfTheClockLeavesTheMatchAsItWould) {
    for (const int64_t ticksAReading : {int64_t{0}, Clock::kTicksPerSecond / 5}) {
        SCOPED_TRACE(ticksAReading);
        FakeClock clock;
        clock.autoAdvance_ = ticksAReading;
        const uint64_t hash = PlayMatch(kSeed);
        EXPECT_EQ(hash, kExpected) << std::hex << "0x" << hash;
    }
}

// Escape mid-match opens the pause menu, and frames stand still until
// Escape closes it: the match then ends in the state of the same match
// without the pause over the same game time, frames of the pause not
// counted (the parts' steps come at the same frames of game time). The
// menu's own objects and events take ids, which the hash leaves out
// (MatchHash::AddId). Each moment is a frame of game time the pause comes
// at: early, with the HUD's take and the rockets under way and the player
// firing; with the player riding a rocket (600); with a ship waiting on its
// mine (700); with a ship's cargo carried to its factory and the player dug
// into a planet (800); bodies must not take a step in the pause. In each the
// player's keys go down and up, and nothing they control acts: a key the
// script holds then is left alone (the pause would take its release). None
// falls in a tutorial bubble: any key going down ends a bubble, Escape too.
TEST(MatchDeterminismTest, APauseMidMatchLeavesTheMatchAsItWould) {
    constexpr uint8_t kPrimary = KeyCode::Letter(Player::kPrimaryKey);
    constexpr uint8_t kSecondary = KeyCode::Letter(Player::kSecondaryKey);
    constexpr uint8_t kUp = KeyCode::Letter('W');
    struct Moment {
        int frame;
        std::vector<uint8_t> keys;
    };
    const Moment moments[] = {
        {240, {kSecondary, KeyCode::Space, kUp}},            // E held: firing
        {600, {kPrimary, kSecondary, KeyCode::Space}},       // W held: steering the ride
        {700, {kPrimary, kSecondary, KeyCode::Space, kUp}},  // back with the burrower
        {800, {kPrimary, KeyCode::Space, kUp}},              // R held: dug in
    };
    constexpr int kKeysAt = 10;    // held frames into the pause
    constexpr int kResumeAt = 30;  // held frames into the pause
    // One match at a time: each makes the engine's singletons.
    MatchTrace unpausedTrace;
    const uint64_t unpaused = PlayMatch(kSeed, &unpausedTrace);
    for (const Moment& moment : moments) {
        const int pauseAt = moment.frame;
        SCOPED_TRACE("paused at frame " + std::to_string(pauseAt));
        MatchTrace pausedTrace;
        Match paused(kSeed);
        paused.TraceInto(&pausedTrace, kTraceEvery);
        GameLogic& logic = paused.GetLogic();
        paused.HoldWhile([&logic] { return logic.GetCombat().IsPaused(); });
        bool inBubble = false;
        paused.At(pauseAt, [&] { inBubble = paused.GetLevel().bubbleTime_ > 0.0f; });
        paused.Press(pauseAt, KeyCode::Escape);
        paused.Release(pauseAt + 1, KeyCode::Escape);
        bool wasPaused = false;
        paused.AtHeld(5, [&] { wasPaused = logic.GetCombat().IsPaused(); });
        for (uint8_t key : moment.keys) {
            paused.PressHeld(kKeysAt, key);
            paused.ReleaseHeld(kKeysAt + 5, key);
        }
        paused.PressHeld(kResumeAt, KeyCode::Escape);
        paused.ReleaseHeld(kResumeAt + 1, KeyCode::Escape);
        const uint64_t hash = paused.Play(kFrames, MatchParts());
        EXPECT_FALSE(inBubble) << "the pause ends a tutorial bubble: choose another frame";
        EXPECT_TRUE(wasPaused);
        EXPECT_FALSE(logic.GetCombat().IsPaused());
        EXPECT_EQ(hash, unpaused) << std::hex << "0x" << hash << " "
                                  << FirstDifference(unpausedTrace, pausedTrace, MatchParts());
    }
}

}  // namespace
}  // namespace Vantorin
