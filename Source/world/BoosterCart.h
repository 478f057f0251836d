#pragma once

#include "world/ResourceCart.h"

namespace Vantorin {

// A cart that makes the train it is coupled to faster for good: the train's
// default speed grows by the boost when it couples.
//
// Data file: "[BoostSpeed]" (float, 10).
class BoosterCart : public ResourceCart {
public:
    static constexpr const char* kTypeName = "BoosterCart";

    BoosterCart();

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;

    float boostSpeed_ = 10.0f;

protected:
    const char* GetName() const override { return kTypeName; }
    const char* GetTooltip() const override { return "Caboost"; }
};

}  // namespace Vantorin
