#pragma once

#include <map>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

class Body;
class Transform;

// Collects, from the collision messages of one physics step, the objects that
// matter to its owner: opponents that a sphere touches (a turret's range) and
// objects with health that a line hits, by distance. The first message of a
// step after an update empties what the last step collected.
class CollisionList : public Component {
public:
    static constexpr const char* kTypeName = "CollisionList";
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override;
    void HandleMessage(Message* message) override;
    void Update() override;

    Transform* transform_ = nullptr;
    Body* body_ = nullptr;
    // Objects a line-shaped owner hit, nearest first by squared distance.
    std::map<float, Handle<GameObject>> lineHits_;
    // Opponents a sphere-shaped owner touched, in the order of their messages.
    std::vector<Handle<GameObject>> hits_;
    bool clearPending_ = false;
    bool firstLineHitPassable_ = false;
};

}  // namespace Vantorin
