#pragma once

#include "core/Component.h"

namespace Vantorin {

// Marks an object as thinking for itself. It holds no values and does
// nothing: data files name it, and code may look for it.
class Brain : public Component {
public:
    static constexpr const char* kTypeName = "Brain";

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
};

}  // namespace Vantorin
