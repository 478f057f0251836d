#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <tbb/cache_aligned_allocator.h>
#include <tbb/concurrent_queue.h>

#include "network/Session.h"

namespace Vantorin {

class NetworkMessageBase;

// What most network-system calls give back: 0 done, 2 a network id the
// message names is not known yet, 3 an id names an object that is gone, 4
// the apply step refused the action (an object lacks what it needs).
struct NetworkResult {
    enum Code { Ok = 0, Pending = 2, Gone = 3, Refused = 4 };
    int code = Ok;
};

// A game message to send (queue 0). `recipient` names one client of a
// server (its player id); -1 sends to every client.
struct NetworkMessageBundleConst {
    const NetworkMessageBase* message = nullptr;
    int recipient = -1;
};
// A message received from a peer, inside its wrapper (queue 1). A server's
// thread names the client whose session it came in on (its player id): what
// a client sends never says who sent it. -1 on a client and for the
// server's own actions.
struct ReceivedNetworkMessageBundle {
    Session::MessageReceived* received = nullptr;
    int sender = -1;
};
// A sent message every recipient has taken, for its owner to free (queue 2).
struct DeletionNetworkMessageBundle {
    const NetworkMessageBase* message = nullptr;
};
// A handled received message, for the network thread to free (queue 3).
struct DeletionReceivedNetworkMessageBundle {
    Session::MessageReceived* received = nullptr;
};

// Commands to the network thread (queue 4) and its status reports (queue 5).
struct NetworkSystemMessage {
    enum Code {
        Connected = 0,     // a session is established (the value: a server's client id)
        Disconnected = 2,  // the client's session ended, or a server's client left (value)
        // The session's reliable backlog passed its bound: a server's client
        // that could not keep up was disconnected (value), or the client's
        // own session with its server was ended.
        FellBehind = 6,
        RunIdle = 3,
        RunClient = 4,
        RunServer = 5,
        Stop = 9,
        Stopped = 10,
        None = 12,
    };
    // Whoever pops a message owns its payload.
    struct Payload {
        virtual ~Payload() = default;
    };

    int code = None;
    int value = -1;
    std::shared_ptr<Payload> payload;
};

// The only things the main thread and the network thread share: six
// lock-free queues, and a doorbell the main thread rings after pushing onto
// queue 0 or 4, so that a network thread resting after an idle pass wakes
// at once. Ownership moves with each pushed pointer; each thread
// frees only what its own arena allocated (see Network).
struct NetworkQueues {
    template <class T>
    using Queue = tbb::concurrent_queue<T, tbb::cache_aligned_allocator<T>>;

    Queue<NetworkMessageBundleConst> send;                // 0: main to thread
    Queue<ReceivedNetworkMessageBundle> received;         // 1: thread to main
    Queue<DeletionNetworkMessageBundle> sent;             // 2: thread to main
    Queue<DeletionReceivedNetworkMessageBundle> handled;  // 3: main to thread
    Queue<NetworkSystemMessage> commands;                 // 4: main to thread
    Queue<NetworkSystemMessage> status;                   // 5: thread to main

    void Ring() {
        {
            std::lock_guard<std::mutex> lock(bellMutex_);
            rung_ = true;
        }
        bell_.notify_one();
    }
    // Rests until the bell rings or `most` passes; the ring is used up.
    void WaitForRing(std::chrono::microseconds most) {
        std::unique_lock<std::mutex> lock(bellMutex_);
        bell_.wait_for(lock, most, [this] { return rung_; });
        rung_ = false;
    }

private:
    std::mutex bellMutex_;
    std::condition_variable bell_;
    bool rung_ = false;
};

}  // namespace Vantorin
