/*
 * Gives a planet its behaviour from creation to destruction: its decorations and production table,
 * the pathways to other planets, the trains sent to it and the frame-by-frame motion of its sky.
 * The stages build on one another: the constructor draws how many clouds and mountains there are,
 * Initialize finds the sibling components and makes the objects, and the first Advance gives those
 * objects their measures. Two joined planets hold the same Pathway pointer in their paths_ maps,
 * each under the other's number, so opening and destroying a path touches both maps. A click with
 * a train selected runs from HandleMessage through RouteHere, which searches the regions linked by
 * CreatePath and hands the planets found back to the train.
 */
#include "world/Planet.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Message.h"
#include "core/Prefetch.h"
#include "core/Random.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "core/Vector2.h"
#include "input/Controller.h"
#include "input/GameControl.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "rendering/Graphics.h"
#include "rendering/Model.h"
#include "rendering/ParticleManager.h"
#include "rendering/Sprite.h"
#include "world/CameraDepth.h"
#include "world/EconomyRegistry.h"
#include "world/PathLeg.h"
#include "world/Pathway.h"
#include "world/Region.h"
#include "world/RegionAStar.h"
#include "world/Train.h"
#include "world/TransportRegistry.h"
#include "world/WorldRegistry.h"

namespace Vantorin {

namespace {

// Planet numbers count up over the whole run, so no two planets ever share one.
int lastPlanetId = 0;

// Indexed by PlanetType, so the order has to follow the enumerators from REGULAR to ABANDONED; a
// new kind needs its word here and a wider range in StringToType and TypeToString.
constexpr const char* kTypeNames[] = {"REGULAR", "SAND", "ICE", "ABANDONED"};

// A fresh fraction in [0, 1], both ends reachable.
float Fraction() {
    // The factor is 1 / 32767: a draw of 0 gives 0 and a draw of 32767 gives 1.
    return static_cast<float>(Random()) * 3.0518509e-05f;
}

// (d, d, z) turned by `angle` about the z axis.
Vector3 Turned(float d, float z, float angle) {
    // The turned point lies d × sqrt(2) from the origin, at `angle` plus 45 degrees: with d = 10
    // and angle 0 it is (10, 10), about 14.1 away. Distances kept for clouds and mountains are
    // therefore shorter than their real distance from the centre.
    const float c = std::cos(angle), s = std::sin(angle);
    return Vector3(d * (c - s), d * (s + c), z);
}

// A hint for what a planet's step reads and writes of its parts.
void PrefetchPlace(const Transform* transform) {
    // Position and rotation are fetched as one span, which counts on the rotation following the
    // position directly in Transform. Another layout would cost speed, not correctness.
    if (transform != nullptr) Prefetch(&transform->position_, sizeof(Vector3) + sizeof(Quaternion));
}

// Objects already gone are skipped.
void Destroy(Handle<GameObject> object) {
    if (GameObject* live = object.Get())
        if (Factory::Exists()) Factory::Instance()->Destroy(live);
}

}  // namespace

// The number is raised before it is used, so the first planet gets 1. The draws in the body come
// from a shared sequence; changing their order or count changes what later draws give.
Planet::Planet() : id_(++lastPlanetId) {
    spin_ = Random() % 2 == 0 ? -1.0f : 1.0f;
    clouds_.resize(Random() % 20 + 1);
    // Cloud i and its sprite share an index across the two arrays, so both must keep the same
    // size.
    cloudSprites_.resize(clouds_.size());
    mountains_.resize(Random() % 20 + 1);
}

// A pathway stands in the maps of both its planets but may be deleted once. Whichever planet goes
// first deletes it and clears the far entry's pointer, so the far planet's own destruction skips
// that entry.
Planet::~Planet() {
    for (PathwaysPair& entry : paths_) {
        Pathway* pathway = entry.second.pathway;
        if (pathway == nullptr) continue;
        // The far planet keeps its entry for this one, without the pathway
        // that is about to go.
        if (entry.first != id_) {
            // The far planet is the end that is not this one: with `reversed` at 1 this planet is
            // the pathway's B, so the far one is A. When that object is already gone there is no
            // entry left to clear.
            GameObject* far =
                (entry.second.reversed ? pathway->GetPlanetA() : pathway->GetPlanetB()).Get();
            if (Planet* planet = far != nullptr ? far->GetComponent<Planet>() : nullptr) {
                // The far map knows this planet by its number. The pointer is compared as well, so
                // an entry that holds some other pathway keeps it.
                auto back = planet->paths_.find(id_);
                if (back != planet->paths_.end() && back->second.pathway == pathway)
                    back->second.pathway = nullptr;
            }
        }
        delete pathway;
        entry.second.pathway = nullptr;
    }
    paths_.clear();

    // The resources stay, off the planet: none keeps this planet (a worker
    // would read its production table).
    for (IntrusiveList<Resource>* list : {&resources_, &hanging_}) {
        // Taking the first element until none is left avoids stepping on from a resource that has
        // just been unlinked.
        while (list->Size() > 0) {
            Resource& resource = *list->Begin();
            resource.ForgetPlanet();
            list->Remove(&resource);
        }
    }

    Destroy(ozone_.object);
    weather_.Destroy();
    for (const Cloud& cloud : clouds_) Destroy(cloud.Object());
    for (const Decoration& mountain : mountains_) Destroy(mountain.object);
    if (WorldRegistry* world = world_.Get()) world->RemovePlanet(this);
}

PlanetType Planet::StringToType(const std::string& word) {
    // The loop value is both the index into the names and the result: "ICE" matches at index 2 and
    // returns that kind. The comparison is exact, so "Ice" is reported and gives REGULAR.
    for (int type = REGULAR; type <= ABANDONED; ++type)
        if (word == kTypeNames[type]) return static_cast<PlanetType>(type);
    VANTORIN_FAIL_RETURN_VALUE(true, REGULAR,
                               "%s is not a planet type, or this function needs to be updated.",
                               word.c_str());
}

void Planet::AddHanging(Resource& resource) {
    if (resource.GetList() == nullptr) hanging_.PushBack(&resource);
}

const Planet::ResourceAngles& Planet::GetResourceAngles() {
    ResourceAngles& table = resourceAngles_;
    // The list's change count stands in for comparing contents: while it matches, both arrays are
    // returned as they are. Callers get a reference to a member, so a call after a change rewrites
    // the table an earlier caller may still hold.
    if (table.madeAt == resources_.Changes()) return table;
    table.angles.clear();
    table.resources.clear();
    for (Resource& resource : resources_) {
        table.angles.push_back(resource.GetAngle());
        table.resources.push_back(&resource);
    }
    table.madeAt = resources_.Changes();
    return table;
}

const char* Planet::TypeToString(PlanetType type) {
    return type >= REGULAR && type <= ABANDONED ? kTypeNames[type] : nullptr;
}

void Planet::Serialize(Stream& stream) {
    const char* name = TypeToString(type_);
    // A value that is no kind is written as REGULAR, so that the output stays a word StringToType
    // knows.
    VANTORIN_ASSERT(AssertError, name == nullptr,
                    "Invalid planet type, or this function needs to be updated.");
    stream.Write("[Type]").Write(name != nullptr ? name : kTypeNames[REGULAR]).Write("\n");
}

void Planet::Deserialize(Stream& stream) {
    std::string word;
    stream.Read(word);
    // Initialize reads the kind for the production table and the textures, so it has to be set
    // before that; a later SetType changes neither.
    type_ = StringToType(word);
}

void Planet::Initialize() {
    // A second run would replace the loop path's entry with a new Pathway, losing the first, and
    // make a second set of decorations.
    if (initialized_) return;
    initialized_ = true;
    if (owner_ != nullptr) {
        transform_ = owner_->GetComponent<Transform>();
        body_ = owner_->GetComponent<Body>();
        region_ = owner_->GetComponent<Region>();
        model_ = ComponentOf<Model>(owner_);
    }
    FillProductionTable();
    // The loop path sits under the planet's own number, which is why CreatePath answers PathExists
    // when a planet is asked to join itself.
    if (owner_ != nullptr)
        paths_[id_] = PathInfo{0, new Pathway(owner_->GetHandle(), owner_->GetHandle())};
    if (WorldRegistry* world = WorldRegistry::Current()) {
        world->AddPlanet(this);
        world_.Join(world);
    }

    ozone_.Make("Objects/Ozone.kvd");
    weather_.Make();
    if (type_ == ABANDONED) {
        if (Model* ozone = ozone_.LiveModel()) ozone->textureName_ = "dirtysky";
        if (model_ != nullptr) model_->textureName_ = "abandoned";
    }
    // A cloud keeps its object's id and transform, while the sprite goes to the parallel array at
    // the same index. Sizes and angles wait for Decorate.
    for (size_t i = 0; i < clouds_.size(); ++i) {
        Decoration made;
        made.Make("Objects/Cloud.kvd");
        clouds_[i].id = made.object.GetId();
        clouds_[i].transform = made.transform;
        cloudSprites_[i] = made.sprite;
        if (Sprite* sprite = made.LiveSprite()) sprite->textureName_ = "cloud";
    }
    PlaceMountains();
}

void Planet::FillProductionTable() {
    // Starting from an empty table keeps a repeated call from adding the same products twice.
    productionTable_ = WeightedTable<const char*>();
    productionBudget_ = -1;
    switch (type_) {
        case SAND:
        case ICE: {
            productionTable_.Add("Objects/Housing.kvd");
            productionTable_.Add("Objects/Industry.kvd");
            // Weights go by position, in the order of the Add calls above, so a product added or
            // moved needs its weight added or moved too.
            const float weights[] = {0.5f, 0.5f};
            productionTable_.SetWeights(weights);
            break;
        }
        case ABANDONED: {
            productionTable_.Add("Objects/TurretCart.kvd");
            // A null product is a real entry: with a weight of 0.3 out of 1.0, about three picks
            // in ten produce nothing.
            productionTable_.Add(nullptr);
            productionTable_.Add("Objects/PassengerCart.kvd");
            const float weights[] = {0.5f, 0.3f, 0.2f};
            productionTable_.SetWeights(weights);
            productionBudget_ = 20;
            break;
        }
        default: {
            productionTable_.Add("Objects/Housing.kvd");
            productionTable_.Add("Objects/Industry.kvd");
            productionTable_.Add("Objects/Bridge.kvd");
            productionTable_.Add("Objects/Turret.kvd");
            const float weights[] = {0.35f, 0.35f, 0.1f, 0.2f};
            productionTable_.SetWeights(weights);
            // Bridges and turrets start at no chance and gain it as houses
            // and industries are produced.
            const float start[] = {0.5f, 0.5f, 0.0f, 0.0f};
            // This has to follow SetWeights, as it overwrites the weights in the entries. The loop
            // runs over the table's size, so `start` needs one number per product.
            for (size_t i = 0; i < productionTable_.Size(); ++i)
                productionTable_.GetEntries()[i].weight = start[i];
            break;
        }
    }
}

void Planet::PlaceMountains() {
    const int count = static_cast<int>(mountains_.size());
    const int ranges = Random() % 3;
    // The first index of the second and third range (count when absent).
    int second = count, third = count;
    if (ranges == 1) second = count / 2;
    if (ranges == 2) {
        // With 10 mountains the ranges are 0 to 2, 3 to 5 and 6 to 9, since 0.66 × 10 is cut to 6.
        // Small counts leave ranges empty: 3 mountains give 1 and 1, so the middle range has none.
        second = count / 3;
        third = static_cast<int>(0.66f * static_cast<float>(count));
    }
    float rangeAngle = Fraction() * kTwoPi;
    int range = 0;
    for (int i = 0; i < count; ++i) {
        const int group = i >= third ? 2 : (i >= second ? 1 : 0);
        // The angle is drawn when a range's first mountain comes up, so an empty range draws
        // nothing. A single mountain split in two ranges starts in the second one and draws a
        // second angle at once.
        if (group != range) {
            range = group;
            rangeAngle = Fraction() * kTwoPi;
        }
        Decoration& mountain = mountains_[i];
        mountain.Make("Objects/Mountain.kvd");
        // The jitter runs from -0.2 to 0.2 radians, about 11 degrees to either side of the range's
        // angle. The distance is left to Decorate, which needs the planet's size.
        mountain.angle = rangeAngle + (Fraction() * 0.4f - 0.2f);
    }
}

Vector3 Planet::Position() const {
    return transform_ != nullptr ? transform_->position_ : Vector3();
}

void Planet::Update() {
    const float cameraZ = ActiveCameraZ();
    const Core* core = Core::Exists() ? Core::Instance() : nullptr;
    // Without a core both times are 0, so nothing turns or fades, yet the first call still
    // decorates the planet.
    Advance(core != nullptr ? core->GetDt() : 0.0f, core != nullptr ? core->GetGameTime() : 0.0f,
            cameraZ);
}

void Planet::PrefetchParts() const {
    PrefetchPlace(transform_);
    PrefetchPlace(ozone_.transform);
    if (model_ != nullptr) Prefetch(&model_->size_, sizeof(model_->size_));
    if (ozone_.model != nullptr) Prefetch(&ozone_.model->size_, sizeof(ozone_.model->size_));
    weather_.PrefetchParts();
    Prefetch(clouds_.data(), clouds_.size() * sizeof(Cloud));
}

void Planet::Advance(float frameTime, float gameTime, float cameraZ) {
    const Vector3 centre = Position();
    // The transform and model are plain pointers into the ozone's object, so the handle is asked
    // first whether that object still lives.
    if (ozone_.object.Get() != nullptr) {
        if (Transform* transform = ozone_.transform) {
            transform->position_ = Vector3(centre.x, centre.y, 70.0f);
            QuaternionRotateAboutAxis(transform->rotation_, Vector3(0.0f, 0.0f, 1.0f),
                                      frameTime * 0.0125f);
        }
        if (Model* model = ozone_.model)
            if (model_ != nullptr) model->size_ = model_->size_ * 4.0f;
    }

    if (!decorated_) {
        // The first frame ends here: the clouds now have an angle and a distance, but their
        // transforms are first moved by TurnClouds in the next frame.
        Decorate();
        decorated_ = true;
        // The weather counts from the planet's first frame: a planet made
        // late in a game (a level started again, one the fog reveals) does
        // not change its sky at once.
        weather_.Start(gameTime);
        return;
    }

    // A camera at exactly -2000 takes this branch, which runs weather_.Change in place of
    // weather_.Step and lowers the clouds' alpha in place of raising it.
    if (cameraZ <= -2000.0f) {
        // The weather changes on its own time, seen or not: how far the
        // camera is must not decide when the shared sequence is drawn from.
        weather_.Change(gameTime, clouds_, cloudSprites_);
        // The clouds keep turning while they can't be seen, so they come back further along their
        // ring instead of where they faded out.
        TurnClouds(frameTime);
        if (cloudColours_ == CloudColours::Hidden) return;
        bool hidden = true;
        for (size_t i = 0; i < clouds_.size(); ++i)
            if (Sprite* sprite = CloudSprite(i)) {
                LowerTowards(sprite->color_.w, 0.0f, 2.0f * frameTime);
                hidden = hidden && sprite->color_.w <= 0.0f;
            }
        // Half faded they are no longer shown: a nearer camera brings them in.
        cloudColours_ = hidden ? CloudColours::Hidden : CloudColours::Moving;
        return;
    }
    // The cloud a storm leaves lightens again.
    if (weather_.Step(frameTime, gameTime, centre, clouds_, cloudSprites_))
        cloudColours_ = CloudColours::Moving;
    // Read after Step, which may have begun or ended a storm in this same frame.
    const int stormCloud = weather_.GetStormCloud();
    TurnClouds(frameTime);
    if (cloudColours_ == CloudColours::Shown) {
        // The storm cloud's colour is the weather's to change as well, so it still gets its step
        // towards white when the other clouds need none.
        if (stormCloud >= 0) ShowCloud(size_t(stormCloud), frameTime);
        return;
    }
    bool shown = true;
    // The order of the operands matters: ShowCloud comes first so that it runs for the storm cloud
    // too, and `shown` comes last so that one unfinished cloud does not stop the steps of those
    // after it. The storm cloud never holds back the Shown state.
    for (size_t i = 0; i < clouds_.size(); ++i)
        shown = (ShowCloud(i, frameTime) || int(i) == stormCloud) && shown;
    if (shown) cloudColours_ = CloudColours::Shown;
}

Sprite* Planet::CloudSprite(size_t index) const {
    return clouds_[index].Object().Get() != nullptr ? cloudSprites_[index] : nullptr;
}

bool Planet::ShowCloud(size_t index, float frameTime) {
    Sprite* sprite = CloudSprite(index);
    // A cloud whose object is gone counts as shown; otherwise the planet could never reach the
    // Shown state again.
    if (sprite == nullptr) return true;
    Vector4& colour = sprite->color_;
    // Alpha rises four times as fast as the colours: a clear, black cloud is opaque after 0.5
    // seconds and white after 2.
    RaiseTowards(colour.w, 1.0f, 2.0f * frameTime);
    RaiseTowards(colour.x, 1.0f, 0.5f * frameTime);
    RaiseTowards(colour.y, 1.0f, 0.5f * frameTime);
    RaiseTowards(colour.z, 1.0f, 0.5f * frameTime);
    return colour.w >= 1.0f && colour.x >= 1.0f && colour.y >= 1.0f && colour.z >= 1.0f;
}

// Must run once per planet: the sizes from the object files are multiplied in place, so a second
// run would scale them again. The mountains are placed here for good, while the clouds and the
// ozone follow the planet's position later.
void Planet::Decorate() {
    const Vector3 centre = Position();
    const float size = model_ != nullptr ? model_->size_.x : 0.0f;
    const float reach = 1.3f * size;
    for (size_t i = 0; i < clouds_.size(); ++i) {
        Cloud& cloud = clouds_[i];
        cloud.angle = Fraction() * kTwoPi;
        // For a planet of size 60 `reach` is 78 and the distance 64.7 to 68.6; after the sqrt(2)
        // in Turned the cloud circles about 92 to 97 from the centre.
        cloud.distance = (0.83f + 0.05f * Fraction()) * reach;
        const float width = (0.01f + 0.01f * Fraction()) * reach;
        const float height = (0.01f + 0.01f * Fraction()) * reach;
        // Drawn before the sprite is looked up, so a cloud without one uses as many random numbers
        // as any other and the draws after it stay the same.
        const bool mirrored = Random() % 2 == 1;
        if (Sprite* sprite = CloudSprite(i)) {
            sprite->size_.x *= width;
            sprite->size_.y *= height;
            if (mirrored) std::swap(sprite->textureRect_.x, sprite->textureRect_.y);
        }
    }
    for (size_t i = 0; i < mountains_.size(); ++i) {
        Decoration& mountain = mountains_[i];
        const float index = static_cast<float>(i);
        // Later mountains stand slightly further out, half a unit per index, with index 5 at the
        // plain size. For size 60, index 0 gives 57.5 × (0.71 to 0.80), or 40.8 to 46, which
        // Turned stretches to about 58 to 65.
        mountain.distance = (size + 0.5f * (index - 5.0f)) * (0.71f + 0.09f * Fraction());
        const float widthFactor = (0.003f + 0.002f * Fraction()) * size;
        if (Transform* transform = mountain.LiveTransform()) {
            // The depth grows by 3 with the index, so no two mountains of a planet share one.
            transform->position_ =
                centre + Turned(mountain.distance, 6.0f + 3.0f * index, mountain.angle);
            // Turned puts the mountain at `angle` plus 45 degrees; turning it by `angle` minus 45
            // degrees leaves its own y axis pointing straight away from the planet's centre.
            // TurnClouds does the same.
            transform->rotation_ = TurnAboutZ(mountain.angle - kPi * 0.25f);
        }
        if (Model* model = mountain.LiveModel()) {
            model->size_.x *= widthFactor;
            model->size_.y *= 0.004f * size;
            if (type_ == ABANDONED) model->textureName_ = "junkmountain";
        }
    }
}

void Planet::TurnClouds(float frameTime) {
    const Vector3 centre = Position();
    // At 0.02 radians a second a full circle takes about 314 seconds; spin_ gives the direction.
    const float turn = frameTime * spin_ * 0.02f;
    for (Cloud& cloud : clouds_) {
        cloud.angle += turn;
        Transform* transform = cloud.LiveTransform();
        if (transform == nullptr) continue;
        transform->position_ = centre + Turned(cloud.distance, 0.0f, cloud.angle);
        transform->rotation_ = TurnAboutZ(cloud.angle - kPi * 0.25f);
    }
}

int Planet::CreatePath(Planet* other) {
    if (VANTORIN_FAILED(other == nullptr, "There is no planet to open a path to."))
        return PathExists;
    // A planet that already has an entry for the other says so, rather than
    // finding its own path to it in the way.
    if (paths_.count(other->id_) != 0) return PathExists;
    const Vector3 here = Position();
    const Vector3 there = other->Position();
    Vector2 toNew(there.x - here.x, there.y - here.y);
    toNew.Normalize();
    // The cosine of 50 degrees is about 0.643. A larger cosine means a smaller angle: paths 40
    // degrees apart give 0.766 and are refused, 60 degrees give 0.5 and pass, and exactly 50
    // passes.
    const float limit = std::cos(50.0f * kPi / 180.0f);
    // The angles are measured at this planet's end, against each path that has a pathway; an entry
    // whose pathway is null takes up no direction.
    for (const PathwaysPair& entry : paths_) {
        const Pathway* pathway = entry.second.pathway;
        if (pathway == nullptr) continue;
        const Circle& end = entry.second.reversed ? pathway->GetCircleA() : pathway->GetCircleB();
        Vector2 toEnd(end.x - here.x, end.y - here.y);
        // The loop path leads nowhere.
        if (toEnd.x == 0.0f && toEnd.y == 0.0f) continue;
        toEnd.Normalize();
        if (toEnd.x * toNew.x + toEnd.y * toNew.y > limit) return PathTooClose;
    }

    auto inserted = paths_.emplace(other->id_, PathInfo{});
    if (!inserted.second) return PathExists;
    // Without an object at both ends the entry stays with a null pathway, and no comet, path count
    // or region link follows.
    if (owner_ == nullptr || other->owner_ == nullptr) return PathCreated;
    // Every new path brings a comet with a cart.
    if (Factory::Exists()) Factory::Instance()->CreateObject("Objects/Comet.kvd");
    Pathway* pathway = new Pathway(owner_->GetHandle(), other->owner_->GetHandle());
    inserted.first->second.pathway = pathway;
    // The insert stands outside the assertion, so linking the other planet does not depend on
    // whether the macro evaluates its argument. An entry already there is left as it was.
    [[maybe_unused]] const bool linkedBack =
        other->paths_.insert(PathwaysPair(id_, PathInfo{1, pathway})).second;
    VANTORIN_ASSERT(AssertError, !linkedBack, "Second planet somehow already has a path to first.");

    // Every third path of the run brings a train to the starter planet.
    if (TransportRegistry* transport = TransportRegistry::Current()) {
        transport->NextPathNumber();
        EconomyRegistry* economy = EconomyRegistry::Current();
        if (transport->GetPathCounter() % 3 == 0 && economy != nullptr) {
            Handle<GameObject> train;
            CreateTrain(train, kTrainFile, ComponentOf<Planet>(economy->StarterPlanet().Get()));
        }
    }

    // The distance includes z, unlike the angle test above, which compares directions in x and y.
    const Vector3 gap = there - here;
    const float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
    if (region_ != nullptr && other->region_ != nullptr) {
        // Both regions get the link under the same distance, so a train can be routed over the
        // pathway in either direction.
        region_->GetPathways().emplace(distance, RegionTarget{other->region_, Vector3()});
        other->region_->GetPathways().emplace(distance, RegionTarget{region_, Vector3()});
    }
    return PathCreated;
}

void Planet::CreateTrain(Handle<GameObject>& train, const char* file, Planet* at) {
    // Emptied first and filled on the last line, so each early return leaves the caller an empty
    // handle rather than an old train.
    train = Handle<GameObject>();
    VANTORIN_FAIL_RETURN(at == nullptr || at->owner_ == nullptr,
                         "There is no planet for the train %s to start at.", file);
    if (!Factory::Exists()) return;
    const Handle<GameObject> made = Factory::Instance()->CreateObject(file);
    GameObject* object = made.Get();
    Train* locomotive = object != nullptr ? object->GetComponent<Train>() : nullptr;
    if (VANTORIN_FAILED(locomotive == nullptr, "%s makes no train.", file)) {
        // The file may have made an object of another kind; it is destroyed so that it does not
        // stay in the level.
        if (object != nullptr) Factory::Instance()->Destroy(object);
        return;
    }
    const Handle<GameObject> planet = at->owner_->GetHandle();
    locomotive->Current() = planet;
    locomotive->Next() = planet;
    locomotive->AddDestination(planet);
    // Comes after the current planet is set and before the smoke, which reads the position the
    // train has been given.
    locomotive->StandOnPlanet();
    if (const Transform* transform = object->GetComponent<Transform>())
        if (Graphics::Exists())
            if (ParticleManager* particles = Graphics::Instance()->GetParticles())
                particles->CreateExplosion(transform->position_.x, transform->position_.y);
    train = made;
}

void Planet::HandleMessage(Message* message) {
    // The type check has to come before the cast to CollisionMessage below.
    if (message == nullptr || message->type_ != MessageType::Collision) return;
    EconomyRegistry* economy = EconomyRegistry::Current();
    GameObject* cursor = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    if (economy == nullptr || cursor == nullptr || !economy->IsCursor(*cursor)) return;
    const Controller* controller = economy->FirstController();
    if (controller == nullptr || controller->GetValue(GameControl::Select) <= 0.0f) return;
    GameObject* selected = economy->Selection(*cursor).Get();
    Train* train = selected != nullptr ? selected->GetComponent<Train>() : nullptr;
    if (train == nullptr) return;
    // The route starts where the train heads for and replaces what it had
    // queued after that planet (usually its own random pick): appended
    // after it, the route would start elsewhere than the queue ends, and
    // the train could not follow it.
    const Planet* next = ComponentOf<Planet>(train->GetNext().Get());
    // The callback holds a plain pointer to the train, which is enough because RouteHere calls it
    // before returning and does not keep it.
    if (RouteHere(next, [train](const std::vector<Handle<GameObject>>& planets) {
            return train->ReplaceRoute(planets);
        }))
        economy->ClearSelection(*cursor);
}

bool Planet::RouteHere(
    const Planet* next,
    const std::function<bool(const std::vector<Handle<GameObject>>& planets)>& takeRoute) {
    IntrusiveList<PathLeg> legs;
    // The search runs from the train's next planet to this one, so with legs from A to B and B to
    // C, `planets` becomes B, C; A is left out because the train is already on its way there.
    if (next != nullptr && next->region_ != nullptr && region_ != nullptr)
        RegionAStar::FindPath(next->region_, legs, region_, true);
    std::vector<Handle<GameObject>> planets;
    bool whole = !legs.Empty();
    for (const PathLeg& leg : legs) {
        const Planet* planet = leg.to != nullptr ? leg.to->GetPlanet() : nullptr;
        GameObject* object = planet != nullptr ? planet->owner_ : nullptr;
        if (object == nullptr) whole = false;
        if (object != nullptr) planets.push_back(object->GetHandle());
    }
    // The handles have been copied out by now, so the legs can go before either return below.
    DeletePathLegs(legs);
    // A route with a gap, or one the train cannot take, is refused as a
    // whole: half of it would strand the train on the way.
    const bool routed = whole && takeRoute && takeRoute(planets);
    if (!routed) {
        static constexpr float kFlash[4] = {3.0f, 1.0f, 1.0f, 1.0f};
        if (model_ != nullptr) model_->StartColorGlow(kFlash, kRouteGlowTime);
        return false;
    }
    if (model_ != nullptr) model_->StartGlow(kRouteGlowTime);
    return true;
}

PathInfo* Planet::GetPath(Handle<GameObject> other) {
    GameObject* object = other.Get();
    const Planet* planet = object != nullptr ? object->GetComponent<Planet>() : nullptr;
    auto found = planet != nullptr ? paths_.find(planet->id_) : paths_.end();
    if (VANTORIN_FAILED(found == paths_.end(), "You got shat on.")) return nullptr;
    // The pointer stays good while other paths are added, since growing an unordered_map does not
    // move its elements; it ends with the entry itself.
    return &found->second;
}

}  // namespace Vantorin
