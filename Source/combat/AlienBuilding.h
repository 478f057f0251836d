#pragma once

#include "core/Event.h"
#include "core/Handle.h"
#include "core/RegistryLink.h"
#include "world/Resource.h"

namespace Vantorin {

class AIBot;
class AlienMind;
class AlienShip;
class Body;
class GameObject;
class Message;

// What the aliens' mine and factory share: a resource that never merges and
// that no player can pick up (messages never reach the selection), busy with
// one ship at a time (out of collisions while busy), and the pulse of its
// model when it hands over or takes in a load. Each delayed call it starts is
// kept and taken back when the building goes, so none writes into a building
// destroyed meanwhile. The building joins the current AlienMind at
// initialization and leaves the mind it joined when it goes.
class AlienBuilding : public Resource {
public:
    // Seconds the model pulses.
    static constexpr float kPulseSeconds = 1.0f / 3.0f;
    static constexpr float kPulseFrequency = 3.0f;

    AlienBuilding();
    // Takes back the waiting calls.
    ~AlienBuilding() override;

    // Finds the AIBot and the Body, writes `name` into the BaseResource
    // (Resource::Initialize finds the rest).
    void InitializeBuilding(const char* name);
    // Out of collisions while busy.
    void Update() override;
    bool MergeWith(Handle<GameObject>*, Planet*) override { return false; }

    // Squashes the model to and fro for a third of a second, then restores
    // its size; a pulse already running is replaced.
    void StartPulse();

    bool IsBusy() const { return isBusy_; }
    // A ship's visit ends, or the ship goes: the building takes the next one.
    void SetBusy(bool busy) { isBusy_ = busy; }
    const Handle<Event>& GetPulse() const { return pulse_; }
    const Handle<Event>& GetRestore() const { return restore_; }

protected:
    // The alien ship of a collision's other object, or null (also for a
    // message that is no collision or whose other object went).
    static AlienShip* ShipOf(Message* message, GameObject** other);
    AlienMind* GetMind() const { return mind_.Get(); }

    AIBot* bot_ = nullptr;
    bool isBusy_ = false;
    RegistryLink<AlienMind> mind_;

private:
    Handle<Event> pulse_;
    Handle<Event> restore_;
};

}  // namespace Vantorin
