#pragma once

#include <functional>

#include "core/Handle.h"
#include "core/Singleton.h"
#include "flow/BaseLevel.h"
#include "flow/NetworkTestRun.h"

namespace Vantorin {

class GameObject;
class TweakBar;

// The development state for trying the network layers by hand between two
// instances of the game: it opens a session of the chosen kind (peer,
// client, server, or one end of a loopback pair on the discovery port P and
// P + 1) on the main thread, beside the network thread, which never touches
// it, sends the test messages through it and prints statistics and results
// on the console. A test runs to its end inside its button's callback, so
// the frame stands still meanwhile (up to 8 s of negotiation and 10 or 30 s
// of test); a quit request ends it at its next pass.
//
// Built by the entry point right after the network system. In the
// development configuration its constructor adds the "NETWORK" group to the
// engine's bar: the way in ("Enter Testing"), "Start Thread" and the network
// system's send and receive rates. The final configuration has no way in.
class NetworkTestingState : public Singleton<NetworkTestingState>, public BaseLevel {
public:
    using Connection = NetworkTestRun::Connection;
    // Asked on every pass of a test: false ends it (a quit request). It may
    // also step whatever plays the far end.
    using PassHook = std::function<bool()>;

    NetworkTestingState();
    ~NetworkTestingState() override;

    void Load() override;
    void Initialize() override;
    void Update() override;
    // Nothing: the state's objects go when it is unloaded.
    void Free() override {}
    void Unload() override;

    // The buttons of the "NETWORK" group.
    void EnterTesting();
    void StartThread();

    // The buttons of the test bar: each runs one test to its end.
    void TestSingleMessage();
    void TestManyMessages();
    void TestManyMessagesWithDrops();
    void TestManyMessagesWithDroppedPacketId();

    // The self-checks of the generator that network ids seed: two
    // generators agree on every seed, and no draw leaves 31 bits. Each
    // prints its completion line; false when a check failed (reported).
    static bool Test_LCG_Seed();
    static bool Test_LCG_Rand();

    void SetPassHook(PassHook hook) { passHook_ = std::move(hook); }
    // Tests: a fixed seed for the next tests (0: the clock's, as by default),
    // and shorter stages.
    void SetSeed(unsigned seed) { seed_ = seed; }
    void SetTimings(const NetworkTestRun::Timings& timings) { timings_ = timings; }
    // What the last test saw.
    const NetworkTestRun::Results& GetLastResults() const { return lastResults_; }

    void SetConnectionType(int type) { connectionType_ = type; }
    const Handle<GameObject>& GetCursor() const { return cursor_; }

    static constexpr const char* kTestBarName = "NetworkTesting";

private:
    void RunTest(NetworkTestRun::Test test);

    Handle<GameObject> cursor_;
    TweakBar* testBar_ = nullptr;
    int connectionType_ = NetworkTestRun::Peer;

    PassHook passHook_;
    unsigned seed_ = 0;
    NetworkTestRun::Timings timings_;
    NetworkTestRun::Results lastResults_;
};

}  // namespace Vantorin
