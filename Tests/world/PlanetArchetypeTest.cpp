/*
 * Creates planets from the game's own object files and checks what the factory, the world and the
 * planets' first frame make of them. One test takes five files in turn: it checks the planet's
 * kind, its entry in the world and its region, then advances it once and inspects the decorations.
 * The other links two planets and looks at the rails on both sides of the path. Objects pile up in
 * the shared world until the fixture ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "AssertRecorder.h"
#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "network/NetworkIdComponent.h"
#include "physics/Body.h"
#include "physics/PhysicsWorld.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "world/Pathway.h"
#include "world/Planet.h"
#include "world/Region.h"

namespace Vantorin {
namespace {

// The game's own planet archetypes and decorations, read from the source
// tree as the program reads them (without a window: models have no mesh).
class PlanetArchetypeTest : public ::testing::Test, protected EngineHarness {
protected:
    PlanetArchetypeTest() : EngineHarness(HarnessFolder::Source) {
        AddCreators<Model, Sprite, NetworkIdComponent>();
    }
    // Runs before the members are destroyed, so the objects go while logic_ and physics_ still
    // exist.
    ~PlanetArchetypeTest() override { factory_.DestroyAll(); }

    AssertRecorder quiet_;  // no network system runs for the ids
    PhysicsWorld physics_;
    GameLogic logic_;
};

TEST_F(PlanetArchetypeTest, EveryKindRegistersAndDecoratesItself) {
    struct Case {
        const char* file;
        PlanetType kind;
    };
    // Five files cover four kinds: the starter planet is REGULAR as well.
    const Case cases[] = {{"Objects/RegularPlanet.kvd", REGULAR},
                          {"Objects/SandPlanet.kvd", SAND},
                          {"Objects/IcePlanet.kvd", ICE},
                          {"Objects/AbandonedPlanet.kvd", ABANDONED},
                          {"Objects/StarterPlanet.kvd", REGULAR}};
    for (const Case& c : cases) {
        GameObject* object = factory_.CreateObject(c.file).Get();
        ASSERT_NE(object, nullptr) << c.file;
        Planet* planet = object->GetComponent<Planet>();
        ASSERT_NE(planet, nullptr) << c.file;
        EXPECT_EQ(planet->GetType(), c.kind) << c.file;
        EXPECT_EQ(logic_.GetWorld().FindPlanet(planet->GetId()), planet);
        ASSERT_NE(planet->GetRegion(), nullptr);
        // Planets of earlier passes are still alive, so the list grows by pass and the newest
        // region has to be this planet's.
        EXPECT_EQ(logic_.GetWorld().GetRegions().back(), planet->GetRegion());
        EXPECT_NE(object->GetComponent("GravityZoneGenerator"), nullptr);
        EXPECT_NE(object->GetComponent("NetworkIdComponent"), nullptr);

        // The model is as large as the body's sphere.
        const Model* model = dynamic_cast<Model*>(object->GetComponent("Model"));
        const Body* body = object->GetComponent<Body>();
        ASSERT_NE(model, nullptr);
        ASSERT_NE(body->GetShape(), nullptr);
        const float radius = body->GetShape()->GetSize(0);
        EXPECT_EQ(model->size_, Vector3(radius, radius, radius)) << c.file;

        // The first call places the decorations, even with no time elapsed; what follows depends
        // on it.
        planet->Advance(0.0f, 0.0f, -1500.0f);
        EXPECT_TRUE(planet->IsDecorated());
        EXPECT_TRUE(planet->GetOzone().IsValid());
        EXPECT_TRUE(planet->GetLightning().IsValid());
        EXPECT_TRUE(planet->GetRain().IsValid());
        // The number of clouds and mountains is drawn at random, so the loops check however many
        // this planet got.
        for (const auto& cloud : planet->GetClouds()) {
            const Sprite* sprite =
                dynamic_cast<Sprite*>(cloud.Object().Get()->GetComponent("Sprite"));
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->textureName_, "cloud");
        }
        for (const auto& mountain : planet->GetMountains()) {
            const Model* peak = dynamic_cast<Model*>(mountain.object.Get()->GetComponent("Model"));
            ASSERT_NE(peak, nullptr);
            EXPECT_EQ(peak->textureName_, c.kind == ABANDONED ? "junkmountain" : "mountain");
            EXPECT_GT(peak->size_.x, 0.0f);
        }
        const Model* halo = dynamic_cast<Model*>(planet->GetOzone().Get()->GetComponent("Model"));
        // The halo scales with the model: a size of 50 gives 200.
        EXPECT_EQ(halo->size_, model->size_ * 4.0f);
        EXPECT_EQ(halo->textureName_, c.kind == ABANDONED ? "dirtysky" : "halo");
    }
}

TEST_F(PlanetArchetypeTest, APathBuildsRailsFromTheLinkArchetype) {
    GameObject* a = factory_.CreateObject("Objects/StarterPlanet.kvd").Get();
    GameObject* b = factory_.CreateObject("Objects/RegularPlanet.kvd").Get();
    // Moved before CreatePath, so the path is made with b already in its place.
    b->GetComponent<Transform>()->position_ = Vector3(600, 0, 0);
    // 0 is the result for a path that was made; the next line dereferences the entry GetPath
    // finds, so any other result ends the test here.
    ASSERT_EQ(a->GetComponent<Planet>()->CreatePath(b->GetComponent<Planet>()), 0);
    const Pathway* pathway = a->GetComponent<Planet>()->GetPath(b->GetHandle())->pathway;
    ASSERT_NE(pathway, nullptr);
    factory_.Update();
    for (int side = 0; side < 2; ++side) {
        GameObject* link = pathway->GetLink(side).Get();
        ASSERT_NE(link, nullptr);
        EXPECT_NE(link->GetComponent("Model"), nullptr);
        // Called directly on the link, so the sprite must be gone as soon as this returns, with no
        // further factory_.Update().
        link->Update();  // drops its sprite
        EXPECT_EQ(link->GetComponent("Sprite"), nullptr);
    }
}

}  // namespace
}  // namespace Vantorin
