/*
 * Runs a kit whose single ability is held by value: the constructor binds its control, Deserialize
 * fills its forces, and Initialize sets it up and links it into abilities_.
 */
#include "combat/Thruster.h"

#include "core/Stream.h"
#include "input/Controller.h"
#include "input/GameControl.h"

namespace Vantorin {

Thruster::Thruster() {
    thrust_.control_ = GameControl::Release;
    thrust_.pressThreshold_ = 0.5f;
    thrust_.holdThreshold_ = 0.5f;
}

Thruster::~Thruster() {
    Release(thrust_);
}

void Thruster::Serialize(Stream& stream) {
    stream.Write("[BodyThrustForce]").Write(thrust_.bodyThrustForce_).Write("\n");
    stream.Write("[PlanetThrustForce]").Write(thrust_.planetThrustForce_).Write("\n");
}

void Thruster::Deserialize(Stream& stream) {
    stream.ReadChecked(thrust_.bodyThrustForce_, "[BodyThrustForce]")
        .ReadChecked(thrust_.planetThrustForce_, "[PlanetThrustForce]");
}

void Thruster::Initialize() {
    // Being in a list marks the thrust as set up; a repeated call would otherwise make another
    // fire object and register its events again.
    if (thrust_.GetList() != nullptr) return;
    thrust_.owner_ = owner_;
    thrust_.Initialize();
    thrust_.RegisterEvents();
    abilities_.PushBack(&thrust_);
}

}  // namespace Vantorin
