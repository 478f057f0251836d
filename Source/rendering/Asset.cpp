/*
 * Keeps the reference count of a shared heap asset, which deletes itself when its last reference
 * is released.
 */
#include "rendering/Asset.h"

#include "core/Assert.h"

namespace Vantorin {

int Asset::AddRef() {
    return ++references_;
}

int Asset::Release() {
    VANTORIN_ASSERT(AssertError, references_ <= 0, "Asset released more often than referenced.");
    if (references_ == 1) {
        delete this;
        return 0;
    }
    return --references_;
}

}  // namespace Vantorin
