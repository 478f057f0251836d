/*
 * Holds the process-wide pointer to the current registry and links trains into each registry's own
 * list without owning them.
 */
#include "world/TransportRegistry.h"

#include "core/Assert.h"
#include "world/Cart.h"

namespace Vantorin {

namespace {

TransportRegistry* currentTransport = nullptr;

}  // namespace

TransportRegistry::TransportRegistry() = default;

TransportRegistry::~TransportRegistry() {
    // A registry already replaced as the current one must leave its successor in place, so the
    // pointer is cleared only when it is this one.
    if (currentTransport == this) currentTransport = nullptr;
    trains_.Clear();
}

TransportRegistry* TransportRegistry::Current() {
    return currentTransport;
}

void TransportRegistry::SetCurrent(TransportRegistry* registry) {
    currentTransport = registry;
}

void TransportRegistry::AddTrain(Cart* train) {
    if (VANTORIN_FAILED(train == nullptr || train->GetList() != nullptr,
                        "A train is listed twice, or not given."))
        return;
    trains_.PushBack(train);
}

void TransportRegistry::RemoveTrain(Cart* train) {
    if (train != nullptr && train->GetList() == &trains_) trains_.Remove(train);
}

}  // namespace Vantorin
