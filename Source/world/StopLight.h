#pragma once

#include "core/Component.h"

namespace Vantorin {

// A stop light: a decorative switch. A click of the cursor on it toggles it
// between green (0) and red (1): its model takes the texture of the new
// state ("stopLightGreen", "stopLightRed") and "ding" plays, not placed in
// space. Until the first click the model keeps its data file's texture.
// Nothing else reads its state.
//
// Data file: no values.
class StopLight : public Component {
public:
    static constexpr const char* kTypeName = "StopLight";
    static constexpr const char* kTextures[2] = {"stopLightGreen", "stopLightRed"};

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    void HandleMessage(Message* message) override;

    // Red after an odd number of clicks.
    void Toggle();
    int GetState() const { return state_; }

private:
    int state_ = 0;
};

}  // namespace Vantorin
