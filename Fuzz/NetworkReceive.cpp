// Decodes messages from the input and hands each to the network system as
// the network thread would (a client pairing ids with the server's
// assignments): whatever a remote sends, nothing may crash, leak or make any
// report.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Assert.h"
#include "core/DataManager.h"
#include "core/Factory.h"
#include "core/NetworkMemory.h"
#include "network/BitStream.h"
#include "network/MessageRouter.h"
#include "network/MessageSerializer.h"
#include "network/Network.h"
#include "network/Session.h"

using namespace Vantorin;

namespace {

struct Setup {
    Setup() {
        SetAssertPolicy(AssertPolicy::Abort);
        SetAssertListener([](const AssertInfo&) { abort(); });
        serializer.Initialize();
    }
    NetworkMemory memory;
    MessageSerializer serializer;
    // Object handles resolve through the factory.
    DataManager cache;
    Factory factory;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size > 4096) return 0;
    const int live = setup.memory.GetLiveCount();
    {
        NetworkOptions options;
        options.withoutThread = true;
        options.pairAsClient = true;
        Network network(options);
        MessageRouter router;
        std::vector<uint8_t> bytes(data, data + size);
        BitStreamReader reader(bytes.data(), 0, static_cast<int>(size * 8), false);
        int messages = 0;
        while (reader.bitsLeft_ > 0 && messages < 2000) {
            NetworkMessageBase* message = setup.serializer.ReadMessage(reader);
            if (message == nullptr) break;
            ++messages;
            Session::MessageReceived* record = new Session::MessageReceived(message);
            if (record == nullptr) {
                Session::DeleteMessage(message);
                break;
            }
            network.GetQueues().received.push(ReceivedNetworkMessageBundle{record});
            if (messages % 4 == 0) network.Update();
        }
        network.Update();
    }
    if (setup.memory.GetLiveCount() != live) abort();
    return 0;
}
