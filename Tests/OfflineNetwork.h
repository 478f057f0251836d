#pragma once

#include <memory>

#include "core/NetworkMemory.h"
#include "network/MessageRouter.h"
#include "network/MessageSerializer.h"
#include "network/Network.h"

namespace Vantorin {

// The network of a game played offline in a test or a benchmark, made in the
// program's order: the message memory, the serializer, the network without
// its thread (network ids are handed out locally, at once) and the local
// router, which applies every routed action as it is routed. Make it before
// the objects that take network ids and let it go after them (Stop, where a
// fixture's other members must outlive it).
class OfflineNetwork {
public:
    OfflineNetwork() {
        serializer_.Initialize();
        Start();
    }
    ~OfflineNetwork() { Stop(); }
    OfflineNetwork(const OfflineNetwork&) = delete;
    OfflineNetwork& operator=(const OfflineNetwork&) = delete;

    // A network of its own without a thread, as offline.
    static NetworkOptions Options() {
        NetworkOptions options;
        options.withoutThread = true;
        return options;
    }

    // The router and the network go; the memory and the serializer stay.
    void Stop() {
        router_.reset();
        network_.reset();
    }
    // A fresh network and router, handing out the same ids and seeds again;
    // `options` other than Options() play another role (a server).
    void Restart(const NetworkOptions& options = Options()) {
        Stop();
        Start(options);
    }

    Network& GetNetwork() { return *network_; }
    MessageRouter& GetRouter() { return *router_; }

private:
    void Start(const NetworkOptions& options = Options()) {
        network_ = std::make_unique<Network>(options);
        router_ = std::make_unique<MessageRouter>();
    }

    NetworkMemory memory_;
    MessageSerializer serializer_;
    std::unique_ptr<Network> network_;
    std::unique_ptr<MessageRouter> router_;
};

}  // namespace Vantorin
