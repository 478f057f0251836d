#pragma once

#include "core/Component.h"

namespace Vantorin {

// Marks an object that the cursor can select (Selector). While the cursor
// touches it, the first player's GameControl::Follow makes that player
// follow it. No fields and no data-file values.
class Followable : public Component {
public:
    static constexpr const char* kTypeName = "Followable";

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    void HandleMessage(Message* message) override;
};

}  // namespace Vantorin
