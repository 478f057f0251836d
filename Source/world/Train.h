#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/IntrusiveList.h"
#include "core/RegistryLink.h"
#include "core/Stopwatch.h"
#include "core/Timer.h"
#include "world/Cart.h"

namespace Vantorin {

class TransportRegistry;

// The locomotive: a Cart that other carts couple to. It owns the speed of
// the whole train (its carts ask it each frame), picks a random neighbour
// when its route runs out, keeps the list of its carts, plays its engine
// and a whistle at random intervals, and, in server mode, tells the peers
// every half second where it is. It joins the current TransportRegistry's
// list of trains at initialization and leaves the one it joined.
//
// Data file (values by order): "[DefaultSpeed]    " 100, "[MinimumSpeed]    "
// 20, "[MaximumSpeed]    " 150, "[SpeedLossPerCart]" 5 (floats).
//
// Carts coupled to a train that is destroyed stay where they are; a coupled
// cart destroyed before its train leaves the train's list: the speed gains
// its share back (a booster's boost stays, as it always does) and the cart
// now last takes part in collisions.
class Train : public Cart {
public:
    static constexpr const char* kTypeName = "Train";
    // Seconds to the first whistle, and the bounds of the waits after it.
    static constexpr float kFirstWhistle = 15.0f;
    static constexpr float kShortestWhistleWait = 8.0f;
    static constexpr float kWhistleWaitRange = 22.0f;
    // Seconds between the train's position updates in server mode.
    static constexpr double kUpdatePeriod = 0.5;
    // Units behind its leader a coupled cart starts.
    static constexpr float kCartSpacing = 25.0f;

    Train();
    // Unlinks every cart, leaves its registry.
    ~Train() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Starts the engine sound, the whistle timer and the update watch, and
    // joins the current transport registry.
    void Initialize() override;
    // Only an UpdateTrainMessage for the planet the train heads for: it
    // speeds up (10 over the speed for its carts) when behind the sender's
    // progress, slows down by 10 when ahead. Its own update, which the
    // server applies as it sends it, leaves it as it is.
    void HandleMessage(Message* message) override;
    // The cart's move, then (server mode only) the position update.
    void Update() override;

    // With one destination left, appends a random neighbour of that planet
    // (the pick walks the planet's paths by ascending planet id); a pick
    // whose pathway is gone counts as the planet itself (it circles once
    // more).
    void OnArrive() override;

    // The speed for the number of carts: the default less the loss per
    // cart, held between the minimum (tested first) and the maximum.
    float GetSpeed() const;
    // The speed every cart of the train moves by now.
    float GetCurrentSpeed() const { return speed_; }
    // Couples the cart on the object with that id 25 units behind the last
    // cart (or the locomotive). False, reported, for an object without a
    // free cart or when the leader's planet or rail has no size.
    bool AddCart(uint32_t cartId);
    // Appends the planet to the train's route and every coupled cart's.
    void AddDestination(Handle<GameObject> planet);
    // Sends the train on `planets` (the first a neighbour of the planet it
    // heads for) in place of what it had queued after that planet; each
    // coupled cart keeps the planets it has still to reach behind the train
    // and takes the same route after them. A cart circling with the train
    // towards the new departure, or still riding the rail in to the planet,
    // owes a turn if it would otherwise leave before its leader. False,
    // changing nothing, for an empty route or one longer than a cart's
    // route can hold.
    bool ReplaceRoute(const std::vector<Handle<GameObject>>& planets);
    // A coupled cart that goes: out of the list, the speed and the last
    // cart's collisions follow.
    void DropCart(Cart* cart);

    const IntrusiveList<Cart>& GetCarts() const { return carts_; }
    Timer& GetWhistleTimer() { return whistleTimer_; }
    // Position updates sent (server mode).
    int GetUpdatesSent() const { return updatesSent_; }
    // The engine's and the whistle's sound names.
    const char* GetEngineSound() const { return engineSound_; }
    const char* GetWhistleSound() const { return whistleSound_; }

    float speed_ = 0.0f;
    float defaultSpeed_ = 100.0f;
    float minimumSpeed_ = 20.0f;
    float maximumSpeed_ = 150.0f;
    float speedLossPerCart_ = 5.0f;

private:
    void Whistle();
    void SendUpdate();

    IntrusiveList<Cart> carts_;
    Timer whistleTimer_;
    Stopwatch updateWatch_;
    const char* engineSound_ = "TrainEngine";
    const char* whistleSound_ = "TrainWhistle";
    int updatesSent_ = 0;
    // While the train's own position update is being routed.
    bool sendingUpdate_ = false;
    RegistryLink<TransportRegistry> transport_;
};

}  // namespace Vantorin
