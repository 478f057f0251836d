#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Component.h"
#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/RegistryLink.h"
#include "core/Vector3.h"
#include "world/PlanetDecoration.h"
#include "world/PlanetType.h"
#include "world/PlanetWeather.h"
#include "world/Resource.h"
#include "world/WeightedTable.h"

namespace Vantorin {

class Body;
class GameObject;
class Model;
class Pathway;
class Region;
class Sprite;
class Transform;
class WorldRegistry;

// A planet's entry for its path to another planet. `reversed` is 0 for the
// planet that opened the path (the other planet is the pathway's second end)
// and 1 for the other (the other planet is the first end). The pathway is
// null once the far planet has been destroyed: the entry keeps its key.
struct PathInfo {
    int reversed = 0;
    Pathway* pathway = nullptr;
};
using PathwaysPair = std::pair<const int, PathInfo>;

// A planet: its kind, its number, the pathways that join it to other planets,
// a weighted table of what its workers may produce, and its decorations (an
// ozone halo, a ring of drifting clouds with an occasional storm (its
// PlanetWeather), and ranges of mountains).
//
// Data file: "[Type]" and the kind's name. Its creator is registered by the
// physics world, which tells planets' bodies from the others by it.
//
// Every random number comes from Random(), drawn in this order:
// - construction: the clouds' turning direction (an even draw turns them
//   clockwise, spin -1), then the number of clouds, then of mountains (each
//   1 to 20);
// - initialization (placing the mountains): the number of ranges (0, 1, 2
//   for one to three), the first range's angle, then per mountain its jitter,
//   a new range's angle coming right before the first mountain of that range;
// - the first update: per cloud its angle, distance, width and height
//   factors and whether it is mirrored; then per mountain its distance and
//   width factors;
// - the weather, as it happens (see PlanetWeather).
class Planet : public Component {
public:
    static constexpr const char* kTypeName = "Planet";

    using Decoration = PlanetDecoration;
    using Cloud = PlanetCloud;

    // Results of CreatePath.
    enum PathResult { PathCreated = 0, PathExists = 1, PathTooClose = 4 };
    // What every third new path brings to the starter planet.
    static constexpr const char* kTrainFile = "Objects/Train.kvd";
    // Seconds a planet glows when a train is routed to it, or flashes when it cannot be.
    static constexpr float kRouteGlowTime = 0.5f;

    Planet();
    // Deletes every pathway the planet still has (the far planet's entry
    // keeps its key without one), unlinks its resources (they forget it),
    // destroys the decorations and leaves game logic's planet map.
    ~Planet() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds its siblings, fills the production table, opens the loop path,
    // registers, and makes its ozone, weather sprites, clouds and mountains.
    void Initialize() override;
    // The cursor touching the planet while the first player holds select
    // and has a train selected routes that train here (RouteHere, from the
    // planet it heads for, in place of what it had queued after that one)
    // and, when routed, clears the selection.
    void HandleMessage(Message* message) override;
    // Advance with the core's frame time and game time and the active
    // camera's height.
    void Update() override;
    // Starts loading what Advance reads beside the planet: its transform and
    // model, the ozone's, the weather's sprites and the clouds' array.
    void PrefetchParts() const override;

    // One frame: the ozone follows and turns; the first frame places the
    // clouds and mountains; later frames turn the clouds, fading them out
    // while the camera is at or beyond z -2000 and in again (with the
    // weather) when it is nearer.
    void Advance(float frameTime, float gameTime, float cameraZ);

    // The kind a word names; another word is reported and gives REGULAR.
    static PlanetType StringToType(const std::string& word);
    // The kind's name; null for a value that is no kind.
    static const char* TypeToString(PlanetType type);

    // Opens a path to `other`: PathCreated, PathExists when this planet
    // already has an entry for it (the loop path counts), PathTooClose when
    // another path leaves within 50 degrees of the new one. A new path
    // brings a comet and counts on the transport registry's path counter:
    // every count divisible by 3 (the 2nd, 5th, 8th ... path of a run) a
    // train of kTrainFile starts at the starter planet. Links the two
    // regions' pathway maps by the distance between the centres.
    int CreatePath(Planet* other);
    // Makes a train of `file` standing at `at`: it came from and heads for
    // that planet, which is its one destination; a puff of smoke where it
    // stands. `train` receives its object, empty (reported) when the file
    // makes no train or there is no planet.
    static void CreateTrain(Handle<GameObject>& train, const char* file, Planet* at);
    // The entry for the planet on `other`; null, with a report, when there is
    // none.
    PathInfo* GetPath(Handle<GameObject> other);

    // Sends a train on to this planet: the cheapest way over the pathways
    // from `next`, the planet the train heads for. The legs' far planets,
    // first to last, go to `takeRoute`, and this planet glows for
    // kRouteGlowTime when it takes them. With no leg (no way here, or the
    // train already heads here), or when `takeRoute` refuses the route (one
    // the train cannot follow), the planet flashes red for as long instead.
    // True when routed.
    bool RouteHere(
        const Planet* next,
        const std::function<bool(const std::vector<Handle<GameObject>>& planets)>& takeRoute);

    int GetId() const { return id_; }
    PlanetType GetType() const { return type_; }
    void SetType(PlanetType type) { type_ = type; }
    Region* GetRegion() const { return region_; }
    Transform* GetTransform() const { return transform_; }
    bool IsRevealed() const { return revealed_; }
    void SetRevealed(bool revealed) { revealed_ = revealed; }
    // Values are object files; a null value produces nothing.
    WeightedTable<const char*>& GetProductionTable() { return productionTable_; }
    // -1 for no limit.
    int GetProductionBudget() const { return productionBudget_; }
    void SetProductionBudget(int budget) { productionBudget_ = budget; }
    const std::unordered_map<int, PathInfo>& GetPaths() const { return paths_; }
    // The buildings and carts standing on the planet, in the order they were
    // put down (a stack of industries by its bottom one). The planet's
    // destruction unlinks them and clears their planet; it destroys none.
    IntrusiveList<Resource>& GetResources() { return resources_; }
    const IntrusiveList<Resource>& GetResources() const { return resources_; }
    // A resource that keeps this planet without standing on it or on the
    // stack of one that does: what hung on an industry of a stack that went
    // (the industries above it, a turret on top). Nothing walks these but
    // the planet's destruction, which clears their planet as it does the
    // standing ones'. One on a list already is left there.
    void AddHanging(Resource& resource);
    // The angle of each resource on the planet beside the resource, in the
    // order of GetResources: a pass over them by angle (every cart circling
    // the planet, every frame) reads two arrays instead of every resource.
    // Made again once the list, or an angle on it, changed since.
    struct ResourceAngles {
        std::vector<float> angles;
        std::vector<Resource*> resources;
        // An empty list that never changed is the empty table.
        uint64_t madeAt = 0;
    };
    const ResourceAngles& GetResourceAngles();

    const std::vector<Cloud>& GetClouds() const { return clouds_; }
    const std::vector<Decoration>& GetMountains() const { return mountains_; }
    Handle<GameObject> GetOzone() const { return ozone_.object; }
    Handle<GameObject> GetLightning() const { return weather_.GetLightning(); }
    Handle<GameObject> GetRain() const { return weather_.GetRain(); }
    float GetSpin() const { return spin_; }
    bool IsDecorated() const { return decorated_; }
    // The index of the cloud the storm is under, -1 for none.
    int GetStormCloud() const { return weather_.GetStormCloud(); }

private:
    void FillProductionTable();
    // Spreads the mountains over one to three ranges of nearby angles.
    void PlaceMountains();
    // The first frame: each cloud and mountain gets its place and size.
    void Decorate();
    // Every cloud's angle moves on; the live ones are placed there.
    void TurnClouds(float frameTime);
    // Cloud `index`'s sprite; null once its object is gone.
    Sprite* CloudSprite(size_t index) const;
    // One step of a shown cloud's colour towards white; true when it is
    // there (a step then changes nothing).
    bool ShowCloud(size_t index, float frameTime);
    Vector3 Position() const;

    // What every frame's step reads and writes, together at the front, so
    // that a planet's step touches as few cache lines of it as it can.
    Transform* transform_ = nullptr;
    Model* model_ = nullptr;
    Decoration ozone_;
    std::vector<Cloud> clouds_;
    // The clouds' sprites, in the order of clouds_.
    std::vector<Sprite*> cloudSprites_;
    PlanetWeather weather_;
    float spin_ = 1.0f;
    // Where the last colour step left every cloud (the storm cloud aside):
    // all shown (white) or all hidden (clear), so that the fading steps,
    // which would change nothing, are left out until the camera crosses
    // the fading height or the weather changes. Only the planet writes its
    // clouds' colours.
    enum class CloudColours : uint8_t { Moving, Shown, Hidden };
    CloudColours cloudColours_ = CloudColours::Moving;
    bool decorated_ = false;

    Body* body_ = nullptr;
    Region* region_ = nullptr;
    WeightedTable<const char*> productionTable_;
    std::unordered_map<int, PathInfo> paths_;
    IntrusiveList<Resource> resources_;
    IntrusiveList<Resource> hanging_;
    ResourceAngles resourceAngles_;
    std::vector<Decoration> mountains_;
    int id_ = 0;
    PlanetType type_ = REGULAR;
    int productionBudget_ = -1;
    bool revealed_ = false;
    bool initialized_ = false;
    RegistryLink<WorldRegistry> world_;
};

}  // namespace Vantorin
