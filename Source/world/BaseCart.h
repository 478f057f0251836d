#pragma once

#include <string>

#include "core/Component.h"

namespace Vantorin {

class Cart;

// The marker every cart object carries beside its cart component: it holds
// that component's name ("Train", "PassengerCart", ...), written by the
// cart's initialization, so code that knows only the object finds its Cart.
// The router takes the carts' actions only for objects that carry it.
//
// Data file: no values.
class BaseCart : public Component {
public:
    static constexpr const char* kTypeName = "BaseCart";

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}

    // The owner's component of the stored name as a Cart; null when there is
    // none (or it is no cart).
    Cart* GetCart() const;

    std::string name_;
};

}  // namespace Vantorin
