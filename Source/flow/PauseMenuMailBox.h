#pragma once

#include "core/Component.h"

namespace Vantorin {

// A component registered under "PauseMenuMailBox" so that object files may
// name it: it has no values and does nothing. The pause menu needs no
// component of its own on its objects (the menu object's StateMachine runs
// its screens).
class PauseMenuMailBox : public Component {
public:
    static constexpr const char* kTypeName = "PauseMenuMailBox";

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
};

}  // namespace Vantorin
