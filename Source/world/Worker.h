#pragma once

#include "core/Component.h"
#include "world/WorkerShift.h"

namespace Vantorin {

class EconomyRegistry;
class Resource;
class Transportable;

// The transportable with behaviour. Delivered to an industry it works for
// its making time, then makes a resource for the first player: an object
// file picked from the industry's planet's production table with the
// industry's shared random number (so every peer makes the same), placed at
// the industry, linked with it until placed and waiting in the HUD queue;
// then it wants a house. Delivered to a house it sleeps for its resting
// time, then wants an industry. In a cart it never starts anything. Each
// arrival squashes and stretches the holder's model for a third of a second.
//
// The first arrival at an industry, first product, first departure from a
// house and first arrival at a house are announced once (EconomyRegistry
// keeps which), with a speech bubble over the start buildings and the
// product.
//
// Nothing is made, with a report and the planet's budget kept, when the
// industry has no NetworkIdComponent, stands on no planet, or the picked
// file does not load.
//
// Data file: "[RestingTime]" and "[MakingTime] " (seconds, floats).
class Worker : public Component {
public:
    static constexpr const char* kTypeName = "Worker";

    static constexpr const char* kArrivedAtIndustryText =
        "|1.0,0.0,0.0,1.0|Trains|0.0,0.0,0.0,1.0| take |1.0,0.0,0.0,1.0|workers|0.0,0.0,0.0,1.0| "
        "to their workplace!";
    static constexpr const char* kProducedText =
        "|0.0,0.0,0.0,1.0|When your |1.0,0.0,0.0,1.0|worker|0.0,0.0,0.0,1.0| finishes,\nthe "
        "|1.0,0.0,0.0,1.0|worker|0.0,0.0,0.0,1.0| will produce a new "
        "|0.0,0.0,1.0,1.0|resource|0.0,0.0,0.0,1.0|!";
    static constexpr const char* kLeftHouseText =
        "|1.0,0.0,0.0,1.0|Trains|0.0,0.0,0.0,1.0| pick |1.0,0.0,0.0,1.0|workers|0.0,0.0,0.0,1.0| "
        "up from their |0.0,0.0,1.0,1.0|houses|0.0,0.0,0.0,1.0|!";
    static constexpr const char* kArrivedAtHouseText =
        "|0.0,0.0,0.0,1.0|After work, everyone goes home for some well\nearned sleep.";

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the Transportable, makes it a worker and has it want an industry.
    void Initialize() override;
    // Transport events: Left runs OnLeave, Arrived OnArrive.
    void HandleMessage(Message* message) override;
    // Step with the core's frame time.
    void Update() override;
    // One frame of dt seconds: the timer runs down; a finished shift makes
    // its product, a finished sleep turns it towards an industry.
    void Step(float dt);

    void OnArrive(Resource* holder);
    void OnLeave(Resource* holder);

    float GetTimer() const { return shift_.timer; }
    Transportable* GetTransportable() const { return transportable_; }

    float restingTime_ = 5.0f;
    float makingTime_ = 5.0f;

private:
    void Produce(Resource& industry);
    void Squash(Resource& holder);

    Transportable* transportable_ = nullptr;
    WorkerShift shift_;
};

}  // namespace Vantorin
