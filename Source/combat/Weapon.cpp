/*
 * Turns an owner's controls into weapon operations, paces the shots and works out where they start
 * and point. Give replaces an object's weapon; initializing the new one runs MakeEvents, which
 * registers polled control events and shares their handles with the Competitor, so a later weapon
 * can clear them. Update lowers the cooldown that PassGate tests and restarts.
 */
#include "combat/Weapon.h"

#include "combat/AIBot.h"
#include "combat/Competitor.h"
#include "combat/Player.h"
#include "core/Assert.h"
#include "core/Connector.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Matrix.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "input/Controller.h"
#include "input/GameControl.h"

namespace Vantorin {

Weapon::~Weapon() {
    // The events' callbacks capture this weapon, so they must not outlive it.
    for (Handle<Event>& event : events_) Remove(event);
}

void Weapon::Remove(Handle<Event>& event) {
    if (Events::Exists() && event.IsValid()) Events::Instance()->Remove(event);
    event = Handle<Event>();
}

void Weapon::WriteWeaponValues(Stream& stream, const char* speedLabel) {
    stream.Write("[WeaponCooldown] ").Write(weaponCooldown_).Write("\n");
    stream.Write("[PlayerCooldown] ").Write(playerCooldown_).Write("\n");
    stream.Write("[Knockback] ").Write(knockback_).Write("\n");
    stream.Write("[Ammo] ").Write(ammo_).Write("\n");
    stream.Write(speedLabel).Write(weaponSpeed_).Write("\n");
}

// Reads in the order WriteWeaponValues writes. A subclass has to pass the same speedLabel to both,
// or its saved speed is not found under the expected label.
void Weapon::ReadWeaponValues(Stream& stream, const char* speedLabel) {
    stream.ReadChecked(weaponCooldown_, "[WeaponCooldown]", kNotNegative)
        .ReadChecked(playerCooldown_, "[PlayerCooldown]", kNotNegative)
        .ReadChecked(knockback_, "[Knockback]")
        .ReadChecked(ammo_, "[Ammo]", kNotNegative);
    stream.ReadChecked(weaponSpeed_, speedLabel, kNotNegative);
}

void Weapon::Initialize() {
    MakeEvents();
}

void Weapon::MakeEvents() {
    Competitor* competitor = OwnerCompetitor();
    Controller* controller = ComponentOf<Controller>(owner_);
    if (competitor == nullptr || controller == nullptr || !Events::Exists()) return;
    // A bot's object leaves before anything is cleared, so the competitor's present handles stay
    // as they are.
    if (owner_->GetComponent<AIBot>() != nullptr) return;
    for (Handle<Event>& held : competitor->weaponEvents_) {
        if (Event* event = held.Get()) event->Destroy();
        held = Handle<Event>();
    }
    // Events of an earlier call on this same weapon go too, so initializing twice does not run an
    // operation twice a frame.
    for (Handle<Event>& event : events_) Remove(event);

    Events* events = Events::Instance();
    // The controller is a sibling: it lives as long as the object, and the
    // events go with this weapon, before the object's components do. A
    // paused match takes no weapon control: keys pressed in the pause menu
    // fire, charge and dig nothing. A control held into the pause and let go
    // in it has its release come in the first frame of play after: the
    // release itself fell in a paused frame, and a jet pack would burn on.
    // Each hand's pair of events, made in the order of their slots: held,
    // then released.
    const auto makeHand = [this, controller, events](int hand, int control,
                                                     void (Weapon::*onHeld)(),
                                                     void (Weapon::*onReleased)()) {
        events_[2 * hand] = events->Create(
            [controller, control] {
                return Player::ControlsAct() && controller->IsPressed(control);
            },
            [this, hand, onHeld] {
                // The flag is set only when the held event runs in play, so a press made during
                // the pause owes no release.
                heldInPlay_[hand] = true;
                (this->*onHeld)();
            },
            false, false, false);
        events_[2 * hand + 1] = events->Create(
            [this, controller, control, hand] {
                if (!Player::ControlsAct()) return false;
                // The second test catches a release that fell in the pause. Held in frame 10,
                // paused from 11, let go in 12 and resumed in 20: IsReleased is false in frame 20,
                // but the flag is set and the control is up, so the release runs then.
                return controller->IsReleased(control) ||
                       (heldInPlay_[hand] && !controller->IsPressed(control));
            },
            [this, hand, onReleased] {
                // Without this reset the condition would stay true, and the release would run
                // again in each frame of play with the control up.
                heldInPlay_[hand] = false;
                (this->*onReleased)();
            },
            false, false, false);
    };
    static_assert(
        PrimaryHeld == 0 && PrimaryReleased == 1 && SecondaryHeld == 2 && SecondaryReleased == 3,
        "a hand's events sit at 2 * hand and the slot after");
    makeHand(0, GameControl::Primary, &Weapon::OnPrimaryHeld, &Weapon::OnPrimaryReleased);
    makeHand(1, GameControl::Secondary, &Weapon::OnSecondaryHeld, &Weapon::OnSecondaryReleased);
    for (int slot = 0; slot < kEventCount; ++slot) {
        competitor->weaponEvents_[slot] = events_[slot];
        if (competitor->dead_)
            if (Event* event = events_[slot].Get()) event->Disable();
    }
}

void Weapon::OwnerDied() {
    // A flag left set would pass for an owed release once the events are enabled again. The flags
    // are cleared before the subclass acts.
    heldInPlay_[0] = heldInPlay_[1] = false;
    OnOwnerDied();
}

void Weapon::Update() {
    Step(CoreFrameTime());
}

void Weapon::Step(float frameTime) {
    cooldownTimer_ -= frameTime;
}

bool Weapon::PassGate() {
    if (cooldownTimer_ > 0.0f) return false;
    // The timer is set, not added to, so idle time earns no extra shots: at -3 with a cooldown of
    // 0.5 it becomes 0.5, and the next shot waits the full half second.
    cooldownTimer_ = weaponCooldown_;
    return true;
}

Competitor* Weapon::OwnerCompetitor() const {
    return ComponentOf<Competitor>(owner_);
}

Transform* Weapon::GetMuzzle() const {
    const Connector* connector = ownerConnector_.Of(owner_);
    if (connector == nullptr || connector->GetOwned().empty()) return nullptr;
    // The first owned object is read anew at each call, so a changed gun is passed to the cache
    // the next time a shot asks.
    return muzzle_.Of(connector->GetOwned().front().object_);
}

Vector3 Weapon::ShotStart() const {
    if (const Transform* muzzle = GetMuzzle()) return muzzle->position_;
    if (const Transform* transform = ownerTransform_.Of(owner_)) return transform->position_;
    // An owner with neither a muzzle nor a Transform shoots from the world's origin.
    return Vector3();
}

Vector3 Weapon::Aim(const Vector3& wanted) const {
    Vector3 direction = wanted;
    // Only an exact zero counts as no aim; a tiny vector still gives its own direction. (3, 4, 0)
    // becomes (0.6, 0.8, 0). With no aim and no Transform the result is the zero vector, which
    // callers have to expect.
    if (Dot(direction, direction) == 0.0f) {
        const Transform* transform = ownerTransform_.Of(owner_);
        if (transform == nullptr) return Vector3();
        // Row 1 of the rotation matrix is the owner's turned y axis; an unturned owner aims along
        // (0, 1, 0).
        direction = MatrixRow(MatrixRotationQuaternion(transform->rotation_), 1);
    }
    return Vector3NormalizeOrZero(direction);
}

Weapon* Weapon::Of(const GameObject* object) {
    if (object == nullptr) return nullptr;
    // Components are stored under their concrete type's name, so a weapon of unknown type is found
    // by cast, not by key.
    for (const auto& pair : object->GetComponents())
        if (auto* weapon = dynamic_cast<Weapon*>(pair.second)) return weapon;
    return nullptr;
}

Weapon* Weapon::Give(GameObject* object, const std::string& type, const std::string& file) {
    VANTORIN_FAIL_RETURN_VALUE(object == nullptr || !Factory::Exists(), nullptr,
                               "No object or no factory to arm with %s.", type.c_str());
    for (const auto& pair : object->GetComponents()) {
        if (dynamic_cast<Weapon*>(pair.second) == nullptr) continue;
        // The key is copied because its entry disappears during the removal. The loop must stop
        // right after, as the container it walks has changed.
        delete object->RemoveComponent(std::string(pair.first));
        break;
    }
    // The old weapon is already deleted here, so a failure from this point on leaves the object
    // unarmed.
    Component* made = Factory::Instance()->CreateComponentFor(type, file, object->GetHandle());
    auto* weapon = dynamic_cast<Weapon*>(made);
    if (VANTORIN_FAILED(weapon == nullptr, "%s (%s) is not a weapon.", type.c_str(),
                        file.c_str())) {
        // This may be a component of another kind or null; deleting null does nothing.
        delete made;
        return nullptr;
    }
    if (!object->AddComponent(type, weapon)) {
        // A refused weapon still belongs to this function, so it is deleted here.
        delete weapon;
        return nullptr;
    }
    return weapon;
}

}  // namespace Vantorin
