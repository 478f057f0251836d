/*
 * Moves one transportable at a time between the cart and the buildings it passes. OnPassResource
 * does the work: it loads, delivers or swaps, and each time changes the building's pointer, the
 * cart's pointer and the transportable's holder together, so that they agree when it returns. The
 * model and its glow follow the load. The accepted types, read from the data file, limit what an
 * empty cart picks up.
 */
#include "world/PassengerCart.h"

#include "core/Assert.h"
#include "core/TextStream.h"
#include "rendering/Model.h"
#include "world/Planet.h"
#include "world/ResourceKind.h"
#include "world/Transportable.h"

namespace Vantorin {

namespace {

const char* const kPassengerLabel = "[Passenger]";

// An unknown type is reported and then written as "WORKER", so the entry still holds a name that
// can be read back.
const char* TypeName(int type) {
    if (type == Transportable::WorkerType) return "WORKER";
    if (type == Transportable::ElementType) return "ELEMENT";
    VANTORIN_ASSERT(AssertError, true,
                    "Invalid transportable type, or this function needs to be updated.");
    return "WORKER";
}

// Whether the planet may still take a production: a budget above 0, or -1
// for no limit.
bool HasBudget(const Resource& building) {
    const Planet* planet = building.GetPlanet();
    if (planet == nullptr) return false;
    const int budget = planet->GetProductionBudget();
    return budget > 0 || budget == -1;
}

}  // namespace

PassengerCart::PassengerCart() {
    kind_ = ResourceKind::PassengerCart;
}

void PassengerCart::Serialize(Stream& stream) {
    for (int type : acceptedTypes_) stream.Write(kPassengerLabel).Write(TypeName(type)).Write("\n");
}

void PassengerCart::Deserialize(Stream& stream) {
    acceptedTypes_.clear();
    // A file on disk shows the labels; the cache keeps only this
    // component's values.
    auto* text = dynamic_cast<TextStream*>(&stream);
    // In a text stream the loop ends at the first entry with a different label, which is left for
    // others to read. Other streams are read until they are no longer good or give an empty name.
    // A type listed twice counts once, as the types form a set.
    while (text != nullptr ? text->NextIsLabel(kPassengerLabel) : stream.IsGood()) {
        std::string name;
        stream.Read(name);
        if (name.empty()) break;
        acceptedTypes_.insert(Transportable::StringToType(name));
    }
}

void PassengerCart::Show(const char* modelName) {
    if (Model* model = Cart::GetModel()) model->ChangeModel(modelName);
}

void PassengerCart::TransportableGone() {
    // The base class handles the loss first; the lines after it only change what the cart shows.
    ResourceCart::TransportableGone();
    if (Model* model = Cart::GetModel()) model->StopGlow();
    Show("passengercar0");
}

void PassengerCart::OnPassResource(Resource* resource) {
    if (resource == nullptr || !resource->TakesTransportables()) return;
    Transportable* waiting = resource->GetTransportable();
    Transportable* passenger = GetTransportable();
    Model* model = Cart::GetModel();
    if (passenger == nullptr) {
        // An empty cart leaves a busy transportable where it is, so a sleeping or working one is
        // not taken away.
        if (waiting == nullptr || waiting->busy_ || acceptedTypes_.count(waiting->type_) == 0)
            return;
        resource->SetTransportable(nullptr);
        SetTransportable(waiting);
        waiting->SetHolder(this);
        if (model != nullptr) model->StartGlow(kGlowTime);
        Show(waiting->Wants(ResourceKind::Industry) ? "passengercar2" : "passengercar1");
        return;
    }
    // Delivery needs three things: a kind of building the passenger wants, no valid link on the
    // building, and a budget left on its planet. A budget of 0 refuses, while 3 or -1 allows it.
    // Otherwise the passenger stays aboard.
    if (!passenger->Wants(static_cast<unsigned>(resource->GetKind())) ||
        resource->GetLink().IsValid() || !HasBudget(*resource))
        return;
    if (waiting == nullptr) {
        SetTransportable(nullptr);
        resource->SetTransportable(passenger);
        passenger->SetHolder(resource);
        if (model != nullptr) model->StopGlow();
        Show("passengercar0");
        return;
    }
    // An occupied building swaps only if it is an industry whose own transportable is idle; an
    // occupied house leaves the passenger aboard.
    if (resource->GetKind() != ResourceKind::Industry || waiting->busy_) return;
    // Both pointers were read at the top, so overwriting one side here does not lose the other
    // transportable.
    resource->SetTransportable(passenger);
    SetTransportable(waiting);
    passenger->SetHolder(resource);
    waiting->SetHolder(this);
    if (model != nullptr) model->StartGlow(kGlowTime);
}

}  // namespace Vantorin
