/*
 * Finds the turret through the cart's Connector and the gun through the turret's own Connector,
 * looking both up again at each use. Initialize must run first, since it fetches the Connector
 * that the other lookups start from. It also switches collisions off, and OnPlaced gives them back
 * to the gun alone.
 */
#include "world/TurretCart.h"

#include "core/Connector.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics/Body.h"
#include "world/BaseResource.h"
#include "world/ResourceKind.h"

namespace Vantorin {

namespace {

// A missing Connector and an empty one both give null, so callers need a single test.
GameObject* FirstOwned(const Connector* connector) {
    if (connector == nullptr || connector->GetOwned().empty()) return nullptr;
    return connector->GetOwned()[0].object_.Get();
}

}  // namespace

TurretCart::TurretCart() {
    kind_ = ResourceKind::TurretCart;
}

void TurretCart::Initialize() {
    ResourceCart::Initialize();
    connector_ = owner_ != nullptr ? owner_->GetComponent<Connector>() : nullptr;
    GameObject* turret = GetTurretObject();
    // A cart without a turret object is complete here, as the remaining steps concern the turret
    // alone.
    if (turret == nullptr) return;
    if (Resource* resource = GetTurret()) resource->SetSelectable(false);
    if (Body* body = turret->GetComponent<Body>()) body->collidable_ = false;
    if (Body* gun = GunBody()) gun->collidable_ = false;
}

GameObject* TurretCart::GetTurretObject() const {
    return FirstOwned(connector_);
}

Resource* TurretCart::GetTurret() const {
    return ResourceOf(GetTurretObject());
}

Body* TurretCart::GunBody() const {
    GameObject* turret = GetTurretObject();
    GameObject* gun = FirstOwned(turret != nullptr ? turret->GetComponent<Connector>() : nullptr);
    return gun != nullptr ? gun->GetComponent<Body>() : nullptr;
}

void TurretCart::Update() {
    ResourceCart::Update();
    GameObject* turret = GetTurretObject();
    const Transform* own = owner_ != nullptr ? ownTransform_.Of(*owner_) : nullptr;
    Transform* turretTransform = turret != nullptr ? turretTransform_.Of(*turret) : nullptr;
    // This follows the base update, so the turret copies the rotation the cart has after this
    // frame's move.
    if (own != nullptr && turretTransform != nullptr) turretTransform->rotation_ = own->rotation_;
}

void TurretCart::OnPlaced() {
    ResourceCart::OnPlaced();
    if (Resource* turret = GetTurret()) turret->Arm();
    if (Body* gun = GunBody()) gun->collidable_ = true;
}

}  // namespace Vantorin
