#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "EconomyFixture.h"
#include "combat/PlayerHud.h"
#include "core/Connector.h"
#include "core/Math.h"
#include "input/GameControl.h"
#include "physics/CollisionMessage.h"
#include "world/AnnouncerList.h"
#include "world/Housing.h"
#include "world/TransportEvent.h"
#include "world/Transportable.h"
#include "world/Worker.h"

namespace Vantorin {
namespace {

class EconomyTest : public EconomyFixture {
protected:
    // A building of the file made at `at` and taken onto the mouse.
    GameObject* Held(const char* file, const Vector3& at = Vector3(0.0f, -400.0f, 0.0f)) {
        GameObject* building = Make(file, at);
        Select(building);
        return building;
    }
    int Listed(GameObject* planet) { return PlanetIn(planet)->GetResources().Size(); }
    float ShapeSize(GameObject* object) {
        return object->GetComponent<Body>()->GetShape()->GetSize(0);
    }
    float AngleOn(GameObject* building, GameObject* planet) {
        const Vector3 d = PositionOf(building) - PositionOf(planet);
        return std::atan2(d.y, d.x);
    }
    // Makes the ghost of the kind from the file, out of the way, as the
    // screens do.
    GameObject* MakeGhost(int kind, const char* file) {
        GameObject* ghost = Make(file, Vector3(1000.0f, 0.0f, 0.0f));
        Economy().levelObjects_[kind + 1] = ghost->GetHandle();
        return ghost;
    }
    std::vector<std::string> HudItems() {
        std::vector<std::string> items;
        for (const Handle<GameObject>& item : player_->GetComponent<PlayerHud>()->GetItems())
            items.push_back(std::to_string(item.GetId()));
        return items;
    }
};

// Placement on one planet, from the asked angle and the side before to what
// the search answers and leaves: each row places one held house of radius 12
// on a planet of radius 70 at the origin.
TEST_F(EconomyTest, PlacementTable) {
    struct Row {
        const char* what;
        float modelSize;
        std::vector<float> standing;  // houses already placed, by angle
        float angle;
        int sideBefore;
        int result;
        float finalAngle;  // NAN: not checked
        int listed;
        int count;
        bool held;
        int sideAfter;
    };
    const float step = 1.0f / 70.0f;
    const std::vector<float> ring = [] {
        std::vector<float> angles;
        for (int i = 0; i < 20; ++i) angles.push_back(static_cast<float>(i) * kTwoPi / 20.0f);
        return angles;
    }();
    const Row rows[] = {
        {"free spot", 70, {}, 1.0f, +1, Resource::Placed, 1.0f, 1, 0, false, -1},
        {"free spot, side -1", 70, {}, 1.0f, -1, Resource::Placed, 1.0f, 1, 0, false, +1},
        // Two radii of 12 at 78.72 from the centre part at 0.306 radians:
        // the 23rd attempt, 22 steps to the side the sign gives last.
        {"a house on the spot",
         70,
         {1.0f},
         1.0f,
         +1,
         Resource::Placed,
         1.0f - 22 * step,
         2,
         0,
         false,
         -1},
        {"the other side first",
         70,
         {1.0f},
         1.0f,
         -1,
         Resource::Placed,
         1.0f + 22 * step,
         2,
         0,
         false,
         +1},
        // 20 houses ring the planet, 24.6 apart: every spot touches one. No
        // room: it stays on the mouse.
        {"a full ring", 35, ring, 0.5f, +1, Resource::NoRoom, NAN, 20, 1, true,
         (static_cast<int>(kPi * 35.0f) + 1) % 2 == 0 ? +1 : -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GameObject* planet = MakePlanet(Vector3(), 70.0f, row.modelSize);
        for (float angle : row.standing) {
            GameObject* house = Held("Objects/Housing.kvd");
            Place(house, planet, angle);
            ASSERT_TRUE(ResourceIn(house)->IsPlaced());
        }
        GameObject* house = Held("Objects/Housing.kvd");
        Economy().PlacementSide() = row.sideBefore;
        Place(house, planet, row.angle);
        Resource* resource = ResourceIn(house);
        EXPECT_EQ(resource->IsPlaced(), row.result != Resource::NoRoom);
        if (!std::isnan(row.finalAngle)) {
            EXPECT_NEAR(resource->GetAngle(), row.finalAngle, 1e-3f);
            EXPECT_NEAR(AngleOn(house, planet), row.finalAngle, 1e-3f);
        }
        EXPECT_EQ(Listed(planet), row.listed);
        EXPECT_EQ(Economy().GetResourcesOnMouse(), row.count);
        EXPECT_EQ(resource->IsHeld(), row.held);
        EXPECT_EQ(Economy().PlacementSide(), row.sideAfter);
        if (row.result == Resource::NoRoom) {
            EXPECT_FLOAT_EQ(ShapeSize(house), 35.0f);
            EXPECT_EQ(resource->GetPlanet(), nullptr);
            Release(house);
            EXPECT_FALSE(resource->IsHeld());
            EXPECT_EQ(Economy().GetResourcesOnMouse(), 0);
            EXPECT_FLOAT_EQ(ShapeSize(house), 12.0f);
        }
        Restart();
        EXPECT_EQ(Economy().GetResourcesOnMouse(), 0) << "a destroyed held resource leaves";
    }
}

TEST_F(EconomyTest, IndustriesStackWithinReachThenStandBeside) {
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f);
    GameObject* ghost = MakeGhost(0, "Objects/Industry.kvd");
    std::vector<GameObject*> industries;
    auto industry = [&](size_t i) { return industries[i]->GetComponent<Industry>(); };
    auto height = [&](GameObject* object) {
        return (PositionOf(object) - PositionOf(planet)).Length();
    };
    for (int i = 0; i < 4; ++i) {
        GameObject* carried = Held("Objects/Industry.kvd");
        if (i == 2) {
            // The ghost over the stack of two stands on its top but never
            // joins it, and a preview leaves the placement side alone.
            carried->GetComponent<Transform>()->position_ = PositionOf(industries[0]);
            const int side = Economy().PlacementSide();
            ResourceIn(carried)->PreviewPlacement(PlanetIn(planet));
            EXPECT_EQ(Economy().PlacementSide(), side);
            EXPECT_TRUE(ghost->GetComponent<Model>()->visible_);
            EXPECT_NEAR(height(ghost), 78.72f + 36.0f, 1e-2f);
            EXPECT_EQ(industry(1)->GetNext(), nullptr);
            EXPECT_EQ(ResourceIn(ghost)->GetPlanet(), nullptr);
        }
        Place(carried, planet, 0.5f);
        ASSERT_TRUE(ResourceIn(carried)->IsPlaced()) << i;
        industries.push_back(carried);
    }
    // The bottom at 78.72 from the centre; each stacked one 1.5 radii (18)
    // farther while the top is within the planet's radius and 0.4 x its
    // model size (70 + 28 = 98) of the centre: 78.72 and 96.72 take one
    // more each, 114.72 is past.
    EXPECT_EQ(industry(0)->GetNext(), industry(1));
    EXPECT_EQ(industry(1)->GetNext(), industry(2));
    EXPECT_EQ(industry(2)->GetBelow(), industry(1));
    EXPECT_NEAR(height(industries[2]), 78.72f + 36.0f, 1e-2f);
    EXPECT_NEAR(AngleOn(industries[2], planet), 0.5f, 1e-4f);
    // The fourth finds the stack full and stands beside it, on the list.
    EXPECT_EQ(industry(3)->GetBelow(), nullptr);
    EXPECT_NEAR(height(industries[3]), 78.72f, 1e-2f);
    EXPECT_EQ(Listed(planet), 2);
    EXPECT_EQ(Economy().GetResourcesOnMouse(), 0);
    EXPECT_EQ(ResourceIn(industries[1])->GetPlanet(), PlanetIn(planet));
}

TEST_F(EconomyTest, APreviewShowsTheGhostWherePlacingPutsTheBuilding) {
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f);
    Place(Held("Objects/Housing.kvd"), planet, 2.0f);
    GameObject* ghost = MakeGhost(1, "Objects/Housing.kvd");
    GameObject* house = Held("Objects/Housing.kvd", Vector3(-60.0f, 110.0f, 0.0f));
    const int side = Economy().PlacementSide();
    ResourceIn(house)->PreviewPlacement(PlanetIn(planet));
    EXPECT_TRUE(ghost->GetComponent<Model>()->visible_);
    EXPECT_EQ(Economy().PlacementSide(), side);
    const Vector3 shown = PositionOf(ghost);
    Place(house, planet, AngleOn(house, planet));
    EXPECT_NEAR((PositionOf(house) - shown).Length(), 0.0f, 1e-3f);
    EXPECT_EQ(Listed(planet), 2) << "the ghost is never listed";
}

TEST_F(EconomyTest, ClicksSelectPreviewPlaceAndAnnounceAnUnexploredPlanet) {
    GameObject* announcer = Make("Objects/AnnouncerList.kvd", Vector3());
    ASSERT_NE(announcer, nullptr);
    GameObject* starter = MakePlanet(Vector3(), 70.0f, 70.0f, "Objects/StarterPlanet.kvd");
    GameObject* lone = MakePlanet(Vector3(400.0f, 0.0f, 0.0f), 70.0f, 70.0f);
    Economy().StarterPlanet() = starter->GetHandle();
    EXPECT_TRUE(Resource::IsExplored(*PlanetIn(starter)));
    EXPECT_FALSE(Resource::IsExplored(*PlanetIn(lone)));

    std::string tooltip;
    Economy().GetCalls().showTooltip = [&](const std::string& text) { tooltip = text; };
    GameObject* house = Make("Objects/Housing.kvd", Vector3(0.0f, -300.0f, 0.0f));
    auto touch = [](GameObject* resource, GameObject* other) {
        CollisionMessage message;
        message.handles_[0] = resource->GetHandle();
        message.handles_[1] = other->GetHandle();
        resource->SendMessage(&message);
    };
    // Hovering shows the name; a click picks it up.
    touch(house, cursor_);
    EXPECT_EQ(tooltip, "Housing");
    EXPECT_TRUE(ResourceIn(house)->IsHovered());
    Press(GameControl::Select);
    touch(house, cursor_);
    EXPECT_TRUE(ResourceIn(house)->IsHeld());
    // A second resource is neither hovered nor picked up meanwhile.
    GameObject* other = Make("Objects/Industry.kvd", Vector3(0.0f, -340.0f, 0.0f));
    touch(other, cursor_);
    EXPECT_FALSE(ResourceIn(other)->IsHeld());
    Lift(GameControl::Select);
    // Over the lone planet: a click announces it, nothing is placed.
    touch(house, lone);
    Press(GameControl::Select);
    touch(house, lone);
    Lift(GameControl::Select);
    ASSERT_FALSE(AnnouncerList::GetInstance()->GetQueue().empty());
    EXPECT_NE(AnnouncerList::GetInstance()->GetQueue().back().text.find("hasn't been explored"),
              std::string::npos);
    EXPECT_TRUE(ResourceIn(house)->IsHeld());
    EXPECT_EQ(Listed(lone), 0);
    // Over the starter planet a click places it.
    Press(GameControl::Select);
    touch(house, starter);
    Lift(GameControl::Select);
    EXPECT_TRUE(ResourceIn(house)->IsPlaced());
    EXPECT_EQ(Listed(starter), 1);
    EXPECT_EQ(Economy().GetResourcesOnMouse(), 0);
}

// Actions are peer input: repeated and crossing actions may come in any
// order and must leave one consistent state.
TEST_F(EconomyTest, DuplicateAndCrossingActionsKeepTheCountAndListsConsistent) {
    AssertRecorder recorder;
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f);
    GameObject* a = Make("Objects/Housing.kvd", Vector3(0.0f, -300.0f, 0.0f));
    GameObject* b = Make("Objects/Industry.kvd", Vector3(0.0f, -340.0f, 0.0f));
    struct Step {
        char action;  // s select, r release, p place
        GameObject* object;
    };
    const std::vector<Step> script = {{'s', a}, {'s', b}, {'r', a}, {'r', a}, {'r', b},
                                      {'s', b}, {'p', b}, {'p', b}, {'r', b}, {'s', a},
                                      {'p', a}, {'r', a}, {'s', b}, {'p', a}};
    for (const Step& step : script) {
        if (step.action == 's') Select(step.object);
        if (step.action == 'r') Release(step.object);
        if (step.action == 'p') Place(step.object, planet, 1.0f);
        const int held = ResourceIn(a)->IsHeld() + ResourceIn(b)->IsHeld();
        EXPECT_EQ(Economy().GetResourcesOnMouse(), held);
        EXPECT_GE(Economy().GetResourcesOnMouse(), 0);
        EXPECT_LE(Economy().GetResourcesOnMouse(), 1);
    }
    EXPECT_TRUE(ResourceIn(a)->IsPlaced());
    EXPECT_TRUE(ResourceIn(b)->IsPlaced());
    EXPECT_EQ(Listed(planet), 2);
    // A placement on something that is no planet (only a peer's action can
    // name one) is ignored and reported as outside input: an error line in
    // every configuration, never a failed check, which would ask in a dialog
    // on the server and on every client it relays the action to.
    GameObject* c = Held("Objects/Housing.kvd");
    recorder.Clear();
    Place(c, cursor_, 0.0f);
    EXPECT_TRUE(ResourceIn(c)->IsHeld());
    EXPECT_EQ(recorder.Logged("which is no planet"), 1);
    for (const AssertInfo& report : recorder.Reports()) EXPECT_EQ(report.level, 0) << report.text;
}

// A peer's selection or placement is a click's: it names a building that
// answers the cursor. Naming a cart, or the turret riding a turret cart,
// picks nothing up, and a cart carried to a planet is not put down on it.
TEST_F(EconomyTest, OnlyABuildingIsSelectedOrPlacedByTheResourceActions) {
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f);
    GameObject* turretCart = Make("Objects/TurretCart.kvd", Vector3(0.0f, -500.0f, 0.0f));
    GameObject* riding = turretCart->GetComponent<Connector>()->GetOwned()[0].object_.Get();
    ASSERT_NE(ResourceIn(riding), nullptr);
    Select(riding);
    EXPECT_FALSE(ResourceIn(riding)->IsHeld());
    for (GameObject* object :
         {Make("Objects/PassengerCart.kvd", Vector3(0.0f, -300.0f, 0.0f)),
          Make("Objects/BoosterCart.kvd", Vector3(0.0f, -400.0f, 0.0f)), turretCart}) {
        const std::string what = object->GetArchetypeFile();
        Select(object);
        EXPECT_FALSE(ResourceIn(object)->IsHeld()) << what;
        EXPECT_EQ(Economy().GetResourcesOnMouse(), 0) << what;
        // Carried (the cart action picks it up), it stays carried.
        ASSERT_TRUE(ResourceIn(object)->PickUp()) << what;
        Place(object, planet, 1.0f);
        EXPECT_TRUE(ResourceIn(object)->IsHeld()) << what;
        EXPECT_FALSE(ResourceIn(object)->IsPlaced()) << what;
        EXPECT_EQ(Listed(planet), 0) << what;
        Release(object);
        EXPECT_FALSE(ResourceIn(object)->IsHeld()) << what;
    }
    // A building still is.
    GameObject* house = Held("Objects/Housing.kvd");
    EXPECT_TRUE(ResourceIn(house)->IsHeld());
    Place(house, planet, 1.0f);
    EXPECT_TRUE(ResourceIn(house)->IsPlaced());
    EXPECT_EQ(Listed(planet), 1);
}

TEST_F(EconomyTest, APlanetOfNoModelSizeHasNoRoom) {
    AssertRecorder recorder;
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 0.0f);
    GameObject* house = Held("Objects/Housing.kvd");
    Place(house, planet, 0.0f);
    EXPECT_TRUE(ResourceIn(house)->IsHeld());
    EXPECT_EQ(Listed(planet), 0);
}

TEST_F(EconomyTest, HousesTakeTheLookOfTheirPlanetAndMakeAWorkerAtHome) {
    struct Case {
        const char* planet;
        const char* model;
        const char* texture;
    };
    const Case cases[] = {{"Objects/SandPlanet.kvd", "Pyramid", "pyramid1"},
                          {"Objects/IcePlanet.kvd", "Igloo", "igloo1"},
                          {"Objects/RegularPlanet.kvd", "House", "house1"}};
    float x = 0.0f;
    for (const Case& c : cases) {
        GameObject* planet = MakePlanet(Vector3(x, 0.0f, 0.0f), 70.0f, 70.0f, c.planet);
        x += 500.0f;
        GameObject* house = Held("Objects/Housing.kvd");
        Place(house, planet, 0.0f);
        Model* model = house->GetComponent<Model>();
        EXPECT_EQ(model->modelName_, c.model);
        EXPECT_EQ(model->textureName_, c.texture);
        Transportable* worker = ResourceIn(house)->GetTransportable();
        ASSERT_NE(worker, nullptr);
        EXPECT_EQ(worker->GetHolder(), ResourceIn(house));
        EXPECT_FALSE(worker->busy_);
        EXPECT_TRUE(worker->Wants(0));
    }
}

// Moves the worker of the house into the industry as a passenger cart
// would (leave, then arrive).
void Deliver(Resource* from, Resource* to) {
    Transportable* worker = from->GetTransportable();
    from->SetTransportable(nullptr);
    to->SetTransportable(worker);
    worker->SetHolder(to);
}

TEST_F(EconomyTest, AWorkerMakesOneProductFiveSecondsAfterArrivingAndTutorialsShowOnce) {
    GameObject* announcer = Make("Objects/AnnouncerList.kvd", Vector3());
    (void)announcer;
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f);
    GameObject* house = Held("Objects/Housing.kvd");
    Place(house, planet, 2.0f);
    GameObject* industry = Held("Objects/Industry.kvd");
    Place(industry, planet, 0.5f);
    Economy().startHousing_ = house->GetHandle();
    Economy().startIndustry_ = industry->GetHandle();
    std::vector<std::string> bubbles;
    Economy().GetCalls().showBubble = [&](Handle<GameObject> speaker, float w, float h,
                                          const std::string& text) {
        EXPECT_FLOAT_EQ(w, 50.0f);
        EXPECT_FLOAT_EQ(h, 35.0f);
        bubbles.push_back(std::to_string(speaker.GetId()) + " " + text);
    };

    Transportable* transportable = ResourceIn(house)->GetTransportable();
    GameObject* workerObject = transportable->GetOwner();
    Worker* worker = workerObject->GetComponent<Worker>();
    // The events in order: the house is left, then the industry reached.
    std::vector<std::string> events;
    struct Listener : Component {
        std::vector<std::string>* log = nullptr;
        void Serialize(Stream&) override {}
        void Deserialize(Stream&) override {}
        void Initialize() override {}
        void HandleMessage(Message* m) override {
            if (m->type_ != MessageType::TransportEvent) return;
            auto* e = static_cast<TransportEvent*>(m);
            log->push_back(std::string(e->kind_ == TransportEvent::Left ? "left " : "arrived ") +
                           std::to_string(e->holder_->GetKind()));
        }
    };
    auto* listener = new Listener;
    listener->log = &events;
    ASSERT_TRUE(workerObject->AddComponent("Zlistener", listener));

    Deliver(ResourceIn(house), ResourceIn(industry));
    EXPECT_EQ(events, (std::vector<std::string>{"left 1", "arrived 0"}));
    EXPECT_TRUE(transportable->busy_);
    ASSERT_EQ(bubbles.size(), 2u);
    EXPECT_NE(bubbles[0].find("House"), std::string::npos);
    EXPECT_NE(bubbles[1].find("Industry"), std::string::npos);

    const size_t hudBefore = HudItems().size();
    // 5 s at 1/8 s a frame: the product comes in the 40th frame.
    int frames = 0;
    while (HudItems().size() == hudBefore && frames < 200) {
        worker->Step(0.125f);
        ++frames;
    }
    EXPECT_EQ(frames, 40);
    ASSERT_EQ(HudItems().size(), hudBefore + 1);
    EXPECT_TRUE(transportable->Wants(1));
    EXPECT_FALSE(transportable->busy_);
    ASSERT_EQ(bubbles.size(), 3u);
    GameObject* product =
        factory_.Find(player_->GetComponent<PlayerHud>()->GetItems().back().GetId());
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(ResourceIn(product)->GetLink().Get(), industry);
    EXPECT_EQ(ResourceIn(industry)->GetLink().Get(), product);
    for (int i = 0; i < 200; ++i) worker->Step(0.125f);
    EXPECT_EQ(HudItems().size(), hudBefore + 1) << "nothing more before a house";

    // A released product goes back to its industry.
    Select(product);
    Release(product);
    EXPECT_NEAR((PositionOf(product) - PositionOf(industry)).Length(), 0.0f, 1e-3f);
    // Placing it ends the link on both sides.
    Select(product);
    Place(product, planet, -1.5f);
    EXPECT_FALSE(ResourceIn(industry)->GetLink().IsValid());

    // Back home, then to work again: no tutorial twice.
    Deliver(ResourceIn(industry), ResourceIn(house));
    EXPECT_TRUE(transportable->busy_);
    EXPECT_EQ(house->GetComponent<Model>()->textureName_.back(), '1');
    EXPECT_EQ(bubbles.size(), 3u);
    for (int i = 0; i < 51; ++i) worker->Step(0.125f);
    EXPECT_TRUE(transportable->Wants(0));
    Deliver(ResourceIn(house), ResourceIn(industry));
    EXPECT_EQ(bubbles.size(), 3u);
    EXPECT_EQ(events.size(), 6u);
    for (int i = 0; i < 51; ++i) worker->Step(0.125f);
    // A second product (or none, for a file that does not load yet), and
    // no tutorial again.
    EXPECT_LE(HudItems().size(), hudBefore + 2);
    EXPECT_TRUE(transportable->Wants(1));
    EXPECT_EQ(bubbles.size(), 3u);
}

TEST_F(EconomyTest, ProductionFollowsTheIndustrysSharedRandomNumbersAndTheBudget) {
    auto run = [this](const char* planetFile, int shifts, int* budgetLeft) {
        GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f, planetFile);
        GameObject* house = Held("Objects/Housing.kvd");
        Place(house, planet, 2.0f);
        GameObject* industry = Held("Objects/Industry.kvd");
        Place(industry, planet, 0.5f);
        Transportable* transportable = ResourceIn(house)->GetTransportable();
        Worker* worker = transportable->GetOwner()->GetComponent<Worker>();
        PlayerHud* hud = player_->GetComponent<PlayerHud>();
        std::vector<std::string> made;
        for (int i = 0; i < shifts; ++i) {
            const size_t before = hud->GetItems().size();
            Deliver(ResourceIn(house), ResourceIn(industry));
            worker->Step(5.0f);
            if (hud->GetItems().size() > before)
                made.push_back(factory_.Find(hud->GetItems().back().GetId())->GetArchetypeFile());
            else
                made.push_back("-");
            Deliver(ResourceIn(industry), ResourceIn(house));
            worker->Step(5.0f);
        }
        *budgetLeft = PlanetIn(planet)->GetProductionBudget();
        // A fresh network hands out the same ids and seeds again: a peer.
        Restart();
        return made;
    };
    int budget = 0;
    Restart();
    const std::vector<std::string> first = run("Objects/RegularPlanet.kvd", 8, &budget);
    EXPECT_EQ(budget, -1);
    EXPECT_NE(first[0], "-");
    // The same deliveries on objects seeded alike make the same goods.
    const std::vector<std::string> second = run("Objects/RegularPlanet.kvd", 8, &budget);
    EXPECT_EQ(first, second);

    // An abandoned planet's empty entry makes nothing and keeps the budget:
    // each product made counts one down from 20.
    const std::vector<std::string> abandoned = run("Objects/AbandonedPlanet.kvd", 12, &budget);
    int made = 0;
    for (const std::string& file : abandoned) made += file != "-";
    EXPECT_EQ(budget, 20 - made);
}

TEST_F(EconomyTest, TheLastOfABudgetSpentTwiceLeavesItSpentNotUnlimited) {
    // Carts test the budget when they deliver, so two workers delivered
    // while one product was left both finish their shifts.
    GameObject* planet = MakePlanet(Vector3(), 70.0f, 70.0f, "Objects/AbandonedPlanet.kvd");
    WeightedTable<const char*>& table = PlanetIn(planet)->GetProductionTable();
    table = WeightedTable<const char*>();
    table.Add("Objects/Housing.kvd");
    std::vector<Worker*> workers;
    for (float angle : {0.0f, 2.0f}) {
        GameObject* house = Held("Objects/Housing.kvd");
        Place(house, planet, angle);
        GameObject* industry = Held("Objects/Industry.kvd");
        Place(industry, planet, angle + 1.0f);
        Transportable* transportable = ResourceIn(house)->GetTransportable();
        ASSERT_NE(transportable, nullptr);
        Deliver(ResourceIn(house), ResourceIn(industry));
        workers.push_back(transportable->GetOwner()->GetComponent<Worker>());
    }
    PlanetIn(planet)->SetProductionBudget(1);
    for (Worker* worker : workers) worker->Step(5.0f);
    // Spent, and so closed to deliveries; -1 would mean no limit at all.
    EXPECT_EQ(PlanetIn(planet)->GetProductionBudget(), 0);
}

}  // namespace
}  // namespace Vantorin
