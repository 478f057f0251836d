#pragma once

#include "core/Component.h"

namespace Vantorin {

// The common base of the drawable components (models, sprites, texts,
// render-target models); it adds no behaviour of its own.
class Renderable : public Component {
public:
    ~Renderable() override = default;
};

}  // namespace Vantorin
