#pragma once

#include "core/Component.h"

namespace Vantorin {

class Body;

// A component that can push a body.
class ForceGenerator : public Component {
public:
    virtual void Apply(Body* body) = 0;
};

}  // namespace Vantorin
