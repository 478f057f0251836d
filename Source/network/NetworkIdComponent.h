#pragma once

#include <cstdint>
#include <string>

#include "core/Component.h"
#include "core/PRNG.h"
#include "core/Stopwatch.h"

namespace Vantorin {

// Names its object between peers. At initialization it describes the object
// by the hash of its archetype file name and its position and registers with
// the Network, which gives it an id and the seed of its own generator (at
// once when ids are handed out locally, or when the server's assignment for
// it arrives). NetRand draws the object's shared random numbers: the same
// sequence on every peer as long as every peer draws in the same order.
class NetworkIdComponent : public Component {
public:
    static constexpr const char* kTypeName = "NetworkIdComponent";
    // The constants of each object's synchronised generator.
    static constexpr uint32_t kRandomMultiplier = 1103515245u;
    static constexpr uint32_t kRandomIncrement = 12345u;
    NetworkIdComponent();
    ~NetworkIdComponent() override;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override;
    void HandleMessage(Message* message) override;
    // Reports an id still unassigned after five seconds (development
    // builds); rests while the id is assigned.
    void Update() override;

    int NetRand();
    bool isValid() const { return networkId_ != -1 && networkId_ != -2; }
    void PrintInfo() const;

    int GetNetworkId() const { return networkId_; }

    // The 32-bit string hash of a file name: every peer gets the same value,
    // whatever the signedness of char (characters are sign-extended).
    static uint32_t HashFileName(const std::string& name);

private:
    int networkId_ = -1;
    PRNG::LCG random_;
    unsigned fileNameHash_ = 0;
    Stopwatch timer_;
    bool ambiguous_ = false;
    bool registered_ = false;
};

// The network id of the object; -1 without the object, its
// NetworkIdComponent or a valid id.
int NetworkIdOf(const GameObject* object);

}  // namespace Vantorin
