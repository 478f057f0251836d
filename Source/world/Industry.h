#pragma once

#include "core/CachedComponent.h"
#include "core/Handle.h"
#include "world/Resource.h"

namespace Vantorin {

class GameObject;
class Sprite;
class Transform;

// An industry (resource kind 0): where a worker works. While a worker works
// here the industry is highlighted: its colour pulses, a dust cloud
// ("Objects/DustCloud.kvd") puffs beside it and its texture cycles through
// "city1" to "city6" every variant period (0.5 to 1 s, drawn at placement);
// otherwise it shows "city0", grey without a worker. The worker's product
// is linked with it until placed.
//
// An industry dropped on an industry stacks on top of its stack (MergeWith),
// 1.5 radii beyond the top on the line from the planet's centre, while the
// top is within 0.4 × the planet model's size of the planet's rim (its
// body's radius; a planet's model size is its radius, so measured from the
// centre no stack could ever start). Only the bottom
// industry is on the planet's resource list; the others hang on next_. The
// top of a stack may be another kind of resource (a turret): next_ is a
// Resource, and whatever walks the stack tests it for an Industry.
//
// Data file: no values.
class Industry : public Resource {
public:
    static constexpr const char* kTypeName = "Industry";

    Industry();
    // Unlinks it from the resources above and below it (they forget each
    // other; what stood above hangs on its planet, Planet::AddHanging) and
    // destroys its dust cloud.
    ~Industry() override;

    void Initialize() override;
    // Ignored once it stands on a planet. Touching a placed industry
    // highlights it and takes its planet; else the planet touched.
    void HandleMessage(Message* message) override;
    void Update() override;
    bool MergeWith(Handle<GameObject>* other, Planet* planet) override;
    void OnPlaced() override;
    void ForgetPlanet() override;

    // The resource stacked on top of this one, and the industry below.
    Resource* GetNext() const { return next_; }
    // Another kind of resource topping the stack (a turret) links itself.
    void SetNext(Resource* next) { next_ = next; }
    void ForgetBelow(const Industry* below) override {
        if (below_ == below) below_ = nullptr;
    }
    Industry* GetBelow() const { return below_; }
    // A worker's arrival restarts the variants at once.
    void ResetVariantTimer() { variantTimer_ = 0.0f; }
    bool IsHighlighted() const { return highlighted_; }
    Handle<GameObject> GetDustCloud() const { return dustCloud_; }

    // The colour restored while it is not on a planet.
    float baseColour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};

private:
    void AnimateDust();

    Resource* next_ = nullptr;
    Industry* below_ = nullptr;
    float variantTimer_ = 0.0f;
    float variantPeriod_ = 0.0f;
    bool highlighted_ = false;
    Handle<GameObject> dustCloud_;
    // The dust cloud's Sprite and Transform, which every update reads.
    CachedComponent<Sprite> dustSprite_;
    CachedComponent<Transform> dustTransform_;
    int dustSide_ = 1;
    float dustStart_ = 0.0f;
};

}  // namespace Vantorin
