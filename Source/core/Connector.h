#pragma once

#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Transform.h"

namespace Vantorin {

// Keeps other objects at fixed offsets from its owner, moving them with it
// every frame. Owned objects are created from its data file, written back
// when it is saved and destroyed with it; attached objects are hooked on by
// gameplay code at run time and are neither saved nor destroyed.
//
// Data file: "[NumberOfObjects]" n, then for every owned object
// "[ObjectName]" (its object file below Objects/), "[OffsetPosition]"
// x , y , z and "[OffsetRotation]" x , y , z.
class Connector : public Component {
public:
    static constexpr const char* kTypeName = "Connector";
    struct Connection {
        Handle<GameObject> object_;
        // The offset's position and rotation (w is 1 unless set otherwise).
        Transform offset_;
    };

    ~Connector() override;

    void Serialize(Stream& stream) override;
    // With owned objects already present (a level override, a clone) only
    // their offsets are read; otherwise the objects are created.
    void Deserialize(Stream& stream) override;
    void Initialize() override;
    void HandleMessage(Message*) override {}
    void Update() override;

    void AddOwnedObject(Handle<GameObject> object, const Vector3& offsetPosition,
                        const Quaternion& offsetRotation);
    void AttachObject(Handle<GameObject> object, const Vector3& offsetPosition,
                      const Quaternion& offsetRotation);

    const std::vector<Connection>& GetAttached() const { return attached_; }
    const std::vector<Connection>& GetOwned() const { return owned_; }

private:
    void Follow(const Connection& connection, GameObject* object);

    Transform* transform_ = nullptr;
    std::vector<Connection> attached_;
    std::vector<Connection> owned_;
};

}  // namespace Vantorin
