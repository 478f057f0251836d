#pragma once

#include "core/CachedComponent.h"
#include "core/Handle.h"
#include "world/Resource.h"

namespace Vantorin {

class GameObject;
class Planet;
class Sprite;
class Transform;

// The bridge (resource kind 2, no ghost): the player's way to join two
// planets with a pathway. It is not put on a planet. A click lifts it from
// the HUD queue at once, on this peer only (no routed action: bridges are
// not networked); with it on the mouse a click on a planet makes that the
// first end, a click on another planet asks the first to open a path to it
// (Planet::CreatePath). Built, the bridge is used up ("New bridge built!");
// refused, it stays on the mouse with its first end, and a click on a third
// planet tries again from the same first end. The release control puts it
// back into the queue (locally too).
//
// While carried with a first end, a band ("Objects/BridgeLink.kvd", its
// Sprite only) stretches from that planet's centre to the bridge. The
// planet under the carried bridge glows.
//
// The ends are kept by handle: a planet destroyed meanwhile is no end.
//
// Data file: no values.
class Bridge : public Resource {
public:
    static constexpr const char* kTypeName = "Bridge";

    // What ClickPlanet did.
    enum ClickResult {
        FirstEnd = -1,
        SameEnd = -2,
        Built = 0,    // Planet::PathCreated
        Exists = 1,   // Planet::PathExists
        InTheWay = 4  // Planet::PathTooClose
    };

    Bridge();
    // Destroys the band.
    ~Bridge() override;

    // Resource's set-up, the name "Bridge" in the marker, and the band.
    void Initialize() override;
    // The cursor's hover and click; a touched planet glows, and a click on
    // it while carried goes to ClickPlanet.
    void HandleMessage(Message* message) override;
    // Follows the cursor while carried (the release control puts it back,
    // locally), stays white, and stretches the band.
    void Update() override;

    // Lifting it from the queue: onto the mouse with no ends, announced.
    // False when it cannot be lifted (something is on the mouse already).
    bool Lift();
    // A click on the planet while carried (see ClickResult).
    int ClickPlanet(Planet* planet);

    Planet* GetFirstEnd() const;
    Handle<GameObject> GetBand() const { return band_; }

private:
    Handle<GameObject> firstEnd_;
    Handle<GameObject> secondEnd_;
    // Its Transform and Sprite are found through the handle each time: the
    // band may go first when the level is torn down.
    Handle<GameObject> band_;
    // The band's Sprite and Transform, which every update reads.
    CachedComponent<Sprite> bandSprite_;
    CachedComponent<Transform> bandTransform_;
};

}  // namespace Vantorin
