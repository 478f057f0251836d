#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

// A load a mining ship carries to a factory. The factory it touches first
// takes it (SetReceiver): from then on it touches nothing and it goes at its
// next update.
//
// Data file: "[ResourceValue] " int, what it adds to the mind's delivered
// total.
class AlienResource : public Component {
public:
    static constexpr const char* kTypeName = "AlienResource";

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Nobody has received it yet.
    void Initialize() override;
    // Once received, its object is queued for destruction.
    void Update() override;

    // The factory that received it: the handle is kept and the body leaves
    // the collisions.
    void SetReceiver(Handle<GameObject> factory);
    const Handle<GameObject>& GetReceiver() const { return receiver_; }
    // Taken by a factory (even one that went since: it is not paid twice).
    bool IsReceived() const { return receiver_.GetId() != 0; }

    int32_t value_ = 0;

private:
    Handle<GameObject> receiver_;
};

}  // namespace Vantorin
