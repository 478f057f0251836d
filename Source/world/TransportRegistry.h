#pragma once

#include "core/IntrusiveList.h"
#include "core/RegistryLink.h"

namespace Vantorin {

class Cart;

// The transport's registry, beside WorldRegistry: the trains running in the
// level and the numbers of the paths built. Plain data, owned by game logic
// (the current registry, which trains join at initialization and leave when
// they are destroyed, whichever registry is current by then) or by a test
// that builds its own.
//
// - Trains: every locomotive (a Cart whose train is itself), in the order
//   they started. Coupled carts are listed by their train, not here.
// - The path counter: 1 at construction, one more for every path a planet
//   opens; never reset while the registry lives (a restarted level goes on
//   counting), so the every-third-path trains follow the whole run.
class TransportRegistry {
public:
    TransportRegistry();
    // Stops being the current registry if it is; trains that outlive it are
    // unlisted and keep no link to it.
    ~TransportRegistry();
    TransportRegistry(const TransportRegistry&) = delete;
    TransportRegistry& operator=(const TransportRegistry&) = delete;

    // The registry trains join, or null.
    static TransportRegistry* Current();
    static void SetCurrent(TransportRegistry* registry);

    // Links the train at the back; one listed anywhere already is reported.
    void AddTrain(Cart* train);
    // Only a train on this registry's list leaves it.
    void RemoveTrain(Cart* train);
    const IntrusiveList<Cart>& GetTrains() const { return trains_; }

    // The number of the next path, counting it.
    int NextPathNumber() { return pathCounter_++; }
    int GetPathCounter() const { return pathCounter_; }

    // What a level leaves behind: nothing of its own (the trains leave with
    // their objects, the path counter stays).
    void ClearLevel() {}

private:
    friend class RegistryLink<TransportRegistry>;

    IntrusiveList<Cart> trains_;
    int pathCounter_ = 1;
    // The links of the trains that joined; emptied when the registry goes.
    RegistryLink<TransportRegistry>::Members members_;
};

}  // namespace Vantorin
