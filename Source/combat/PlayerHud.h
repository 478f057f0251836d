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
// Data file: no values.
class PlayerHud : public Component {
public:
    static constexpr const char* kTypeName = "PlayerHud";

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    // Finds the owner's Player and Competitor.
    void Initialize() override;
    void HandleMessage(Message*) override {}
    void Update() override {}

    // Appends at the back.
    void AddItem(Handle<GameObject> object) { items_.push_back(object); }
    // Removes the first entry naming the object id, if there is one.
    void RemoveItem(uint32_t objectId);
    const std::deque<Handle<GameObject>>& GetItems() const { return items_; }

    Player* GetPlayer() const { return player_; }
    Competitor* GetCompetitor() const { return competitor_; }

private:
    std::deque<Handle<GameObject>> items_;
    Player* player_ = nullptr;
    Competitor* competitor_ = nullptr;
};

}  // namespace Vantorin
