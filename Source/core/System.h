#pragma once

#include "core/IntrusiveList.h"
#include "core/Stopwatch.h"

namespace Vantorin {

class Message;

// Base of the engine systems. A concrete system derives first from its
// Singleton<T>, then from System. The core updates the systems once per frame
// in registration order; they read the frame time and game time from the core.
class System : public IntrusiveList<System>::Node {
public:
    System() = default;
    ~System() override = default;

    // A constant name; it labels the system's profiler entry.
    virtual const char* GetName() const = 0;
    virtual void HandleMessage(Message* message) = 0;
    virtual void Update() = 0;

    // The duration of the last update in seconds x 100 (development only).
    float GetProfileValue() const { return profileValue_; }

private:
    friend class Core;
    Stopwatch stopwatch_;
    float profileValue_ = 0.0f;
};

}  // namespace Vantorin
