/*
 * Sets the cart's resource kind and writes and reads its single value, the boost speed, under the
 * same label.
 */
#include "world/BoosterCart.h"

#include "core/Stream.h"
#include "world/ResourceKind.h"

namespace Vantorin {

BoosterCart::BoosterCart() {
    kind_ = ResourceKind::BoosterCart;
}

void BoosterCart::Serialize(Stream& stream) {
    stream.Write("[BoostSpeed]").Write(boostSpeed_).Write("\n");
}

void BoosterCart::Deserialize(Stream& stream) {
    stream.ReadChecked(boostSpeed_, "[BoostSpeed]", kNotNegative);
}

}  // namespace Vantorin
