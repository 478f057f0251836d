#pragma once

#include "core/Component.h"
#include "core/IntrusiveList.h"

namespace Vantorin {

// The base of everything that rides the rails between planets: the
// locomotive and the cart kinds. A locomotive is linked into the transport
// registry's list of trains, a coupled cart into its train's list of carts.
class Cart : public IntrusiveList<Cart>::Node, public virtual Component {
public:
    Cart() = default;
    ~Cart() override = default;
};

}  // namespace Vantorin
