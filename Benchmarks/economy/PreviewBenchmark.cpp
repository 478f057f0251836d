#include <cmath>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/TempFolder.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "physics/CollisionCheck.h"
#include "physics/Shape.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "world/BaseResource.h"
#include "world/EconomyRegistry.h"
#include "world/Housing.h"
#include "world/Planet.h"
#include "world/WorldArchetypes.h"

namespace Vantorin {
namespace {

constexpr float kPlanetRadius = 70.0f;
constexpr float kPlanetModelSize = 70.0f;

// The radius at which n buildings in a ring on the planet touch their
// neighbours, and so leave no room: the gap between neighbours' centres,
// 2 d sin(pi / n) with d = 0.96 (r + R), is below 2 r, with a tenth to spare.
float FullRingRadius(int n) {
    const float s = std::sin(kPi / static_cast<float>(n));
    return 1.1f * 0.96f * kPlanetRadius * s / (1.0f - 0.96f * s);
}

// A planet of radius 70 at the origin ringed by n houses, a held house over
// it and the house ghost: every attempt of the preview's search touches a
// building, and none merges.
struct FullPlanet {
    TempFolder folder{true};
    DataManager cache;
    Factory factory;
    EconomyRegistry economy;
    GameObject* planet = nullptr;
    Resource* carried = nullptr;
    float radius = 0.0f;

    explicit FullPlanet(int n) {
        factory.AddCreator<Transform>();
        factory.AddCreator<Body>();
        factory.AddCreator<Model>();
        factory.AddCreator<Sprite>();
        factory.AddCreator<Planet>();
        factory.AddCreator<Housing>();
        factory.AddCreator<BaseResource>();
        WriteWorldArchetypes(folder);
        radius = FullRingRadius(n);
        const std::string r = std::to_string(radius);
        folder.Write("Components/Bodys/Planet.kvd",
                     "[Mass] 1 [Restitution] 0 [Friction] 0 [Resistance] 0 [IsRigid] 1 "
                     "[IsPassable] 0 [Attenuate] 0 [ID] 0 [ShapeType] SPHERE [Radius] 70");
        folder.Write("Components/Models/Planet.kvd",
                     "[ModelName] Sphere [TextureName] rock [Size] 70 , 70 , 70 "
                     "[Color] 1 , 1 , 1 , 1 [GlowColor] 3 , 3 , 3 , 1 [GlowFrequency] 2 "
                     "[Deformable] 0");
        folder.Write("Objects/Planet.kvd",
                     "Transform Zero.kvd Body Planet.kvd Model Planet.kvd Planet Regular.kvd");
        folder.Write("Components/Bodys/Building.kvd",
                     "[Mass] 1 [Restitution] 0 [Friction] 0 [Resistance] 0 [IsRigid] 1 "
                     "[IsPassable] 1 [Attenuate] 0 [ID] 0 [ShapeType] SPHERE [Radius] " +
                         r);
        folder.Write("Components/BaseResources/None.kvd", "");
        folder.Write("Components/Housings/None.kvd", "");
        folder.Write("Objects/Sleeping.kvd", "Transform Zero.kvd");
        folder.Write("Objects/Building.kvd",
                     "Transform Zero.kvd Body Building.kvd Model Box.kvd BaseResource None.kvd "
                     "Housing None.kvd");
        EconomyRegistry::SetCurrent(&economy);
        planet = factory.CreateObject("Objects/Planet.kvd").Get();
        Planet* world = planet->GetComponent<Planet>();
        const float distance = 0.96f * (radius + kPlanetRadius);
        for (int i = 0; i < n; ++i) {
            GameObject* building = factory.CreateObject("Objects/Building.kvd").Get();
            const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
            building->GetComponent<Body>()->SetPosition(
                Vector3(distance * std::cos(angle), distance * std::sin(angle), 0.0f));
            world->GetResources().PushBack(ResourceOf(building));
        }
        economy.levelObjects_[2] = factory.CreateObject("Objects/Building.kvd");
        GameObject* held = factory.CreateObject("Objects/Building.kvd").Get();
        held->GetComponent<Body>()->SetPosition(Vector3(0.0f, distance + 5.0f, 0.0f));
        carried = ResourceOf(held);
    }
    ~FullPlanet() {
        factory.DestroyAll();
        EconomyRegistry::SetCurrent(nullptr);
    }
};

// The preview over a full planet: the ghost's search tries every offset up
// to pi and each attempt meets a building.
void BM_PreviewFullPlanet(benchmark::State& state) {
    FullPlanet scene(static_cast<int>(state.range(0)));
    Planet* planet = scene.planet->GetComponent<Planet>();
    for (auto _ : state) {
        scene.carried->PreviewPlacement(planet);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PreviewFullPlanet)->Arg(8)->Arg(32)->Arg(128);

// The same sphere tests in a plain loop: each attempt's spot against every
// building, as the search tests them all.
void BM_BareSphereTests(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const float radius = FullRingRadius(n);
    const float distance = 0.96f * (radius + kPlanetRadius);
    std::vector<Vector3> centres;
    for (int i = 0; i < n; ++i) {
        const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(n);
        centres.push_back(Vector3(distance * std::cos(angle), distance * std::sin(angle), 0.0f));
    }
    const float start = kHalfPi;
    for (auto _ : state) {
        int side = 1;
        int touches = 0;
        for (float offset = 0.0f; offset <= kPi; offset += 1.0f / kPlanetModelSize) {
            side = -side;
            const float angle = start + static_cast<float>(side) * offset;
            const Vector3 at(distance * std::cos(angle), distance * std::sin(angle), 0.0f);
            for (const Vector3& centre : centres)
                if (SphereSphere(centre, radius, at, radius)) ++touches;
        }
        benchmark::DoNotOptimize(touches);
    }
}
BENCHMARK(BM_BareSphereTests)->Arg(8)->Arg(32)->Arg(128);

}  // namespace
}  // namespace Vantorin
