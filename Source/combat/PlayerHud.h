#pragma once

#include <cstdint>
#include <deque>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

class Competitor;
class Player;

// The player's list of objects waiting to be placed (buildings handed over by
// game code, resources let go of), oldest first. Game logic appends to it
// for the first player; picking a resource up takes it out again.
//
// Every frame the waiting items float at depth kWaitingDepth (passenger carts
// keep theirs), weightless, turning kSpin radians about an axis in the plane
// that points along their angle; one press of the first player's
// GameControl::Take while nothing is on the mouse takes the oldest onto it.
// The pick is this machine's own: the taken resource is picked up at once,
// as the bridge's lift is, not routed.
//
// An item whose object is gone leaves the list quietly (a building may be
// destroyed while it waits); an item that is no resource cannot be placed
// and leaves it with a report.
//
// Data file: no values.
class PlayerHud : public Component {
public:
    static constexpr const char* kTypeName = "PlayerHud";
    static constexpr float kWaitingDepth = -30.0f;
    // Radians a frame, whatever the frame time.
    static constexpr float kSpin = 0.1f;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    // Finds the owner's Player and Competitor.
    void Initialize() override;
    // Drops the items that are gone, takes the oldest on GameControl::Take,
    // spins and holds the rest.
    void Update() override;

    // Appends at the back.
    void AddItem(Handle<GameObject> object) { items_.push_back(object); }
    // Removes the first entry naming the object id, if there is one.
    void RemoveItem(uint32_t objectId);
    const std::deque<Handle<GameObject>>& GetItems() const { return items_; }

    Player* GetPlayer() const { return player_; }
    Competitor* GetCompetitor() const { return competitor_; }

private:
    // Removes the items whose objects are gone or carry no resource.
    void DropUnplaceable();
    void TakeOldest();

    std::deque<Handle<GameObject>> items_;
    Player* player_ = nullptr;
    Competitor* competitor_ = nullptr;
};

}  // namespace Vantorin
