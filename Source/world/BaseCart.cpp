/*
 * Looks the cart up by its stored name on every call and caches nothing.
 */
#include "world/BaseCart.h"

#include "core/GameObject.h"
#include "world/Cart.h"

namespace Vantorin {

Cart* BaseCart::GetCart() const {
    if (owner_ == nullptr || name_.empty()) return nullptr;
    return dynamic_cast<Cart*>(owner_->GetComponent(name_));
}

}  // namespace Vantorin
