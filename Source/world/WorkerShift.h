#pragma once

namespace Vantorin {

// A worker's cycle as plain numbers, under the Worker component: arriving
// in a house starts a sleep of the resting time, arriving in an industry a
// shift of the making time; anywhere else (a passenger cart) nothing starts.
// The timer runs down every frame; when it reaches 0 or below while busy,
// the stay ends once: busy is cleared and the step says what ended.
struct WorkerShift {
    enum Ended { Nothing = 0, Work = 1, Sleep = 2 };

    float timer = 0.0f;
    bool busy = false;

    // Arrival in a holder of the resource kind.
    void Arrive(int holderKind, float restingTime, float makingTime);
    // One frame of dt seconds in a holder of the kind.
    Ended Step(int holderKind, float dt);
};

}  // namespace Vantorin
