/*
 * Gives an object an identity and a random sequence shared between peers. Initialize reduces the
 * archetype file name to a 16-bit hash and registers it with the object's position; HandleMessage
 * then takes the id and seed, and NetRand draws from the generator seeded there. Development
 * builds also report colliding names, assignments that stay away and draws in quick succession,
 * with one timer serving the last two.
 */
#include "network/NetworkIdComponent.h"

#include <cstdio>
#include <unordered_map>

#include "core/Assert.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "network/AssignNetworkId.h"
#include "network/Network.h"

namespace Vantorin {

#if VANTORIN_DEVELOPMENT
namespace {

// The first file name seen with each hash, for the collision report.
std::unordered_map<unsigned, std::string>& FileNamesByHash() {
    static std::unordered_map<unsigned, std::string> names;
    return names;
}

}  // namespace
#endif

NetworkIdComponent::NetworkIdComponent() : random_(kRandomMultiplier, kRandomIncrement) {}

NetworkIdComponent::~NetworkIdComponent() {
    // An object that already holds its id, or whose Initialize found no network, has nothing to
    // withdraw.
    if (registered_ && !isValid() && Network::Exists()) {
        // Its record must not wait for an assignment that would be
        // delivered to freed memory.
        Network::Instance()->Unregister(this);
    }
}

uint32_t NetworkIdComponent::HashFileName(const std::string& name) {
    uint32_t hash = 2166136261u;
    // Reads at most ten characters spread over the name: 25 characters give step 3, so indices 0,
    // 3 and so on up to 24 are used.
    const size_t step = 1 + name.size() / 10;
    for (size_t i = 0; i < name.size(); i += step) {
        // The byte 0xE9 becomes -23 and then 0xFFFFFFE9, so it flips the upper bits of the hash as
        // well.
        const int32_t value = static_cast<signed char>(name[i]);
        hash = (hash * 16777619u) ^ static_cast<uint32_t>(value);
    }
    return hash;
}

void NetworkIdComponent::Initialize() {
    networkId_ = -1;
    const std::string fileName = owner_ != nullptr ? owner_->GetArchetypeFile() : std::string();
    // Keeps the low 16 bits, so 0x12345678 becomes 0x5678; the collision check below compares this
    // shortened value because it is the one registered.
    fileNameHash_ = HashFileName(fileName) & 0xFFFFu;
#if VANTORIN_DEVELOPMENT
    auto inserted = FileNamesByHash().emplace(fileNameHash_, fileName);
    // emplace keeps the first name, so further objects of the same archetype pass and only a
    // different name under the same hash is reported.
    if (!inserted.second && inserted.first->second != fileName) {
        const std::string& a = inserted.first->second;
        const std::string& b = fileName;
        VANTORIN_ASSERT(AssertError, a != b,
                        "Two Game Object filenames have the same hash value. \n\"%s\"\n---AND---\n"
                        "\"%s\"\nPlease change one of these so that they do not collide.",
                        a.c_str(), b.c_str());
    }
    timer_.Start();
    // Set before Register, which may deliver the assignment at once: HandleMessage clears the
    // flag, and setting it afterwards would leave an assigned object looking unassigned.
    ambiguous_ = true;
    SetResting(false);
#endif
    Vector3 position;
    Transform* transform = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
    if (transform != nullptr) position = transform->position_;
    if (!Network::Exists()) {
        LogError("An object (\"%s\") wants a network id, but no network system runs.",
                 fileName.c_str());
        return;
    }
    registered_ = true;
    Network::Instance()->Register(this, static_cast<int>(fileNameHash_), position);
}

void NetworkIdComponent::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::AssignNetworkId) return;
    const AssignNetworkId* assignment = static_cast<const AssignNetworkId*>(message);
    random_.Seed(assignment->seed_);
    networkId_ = assignment->networkId_;
    ambiguous_ = false;
    SetResting(true);
    // With ambiguous_ cleared Update no longer reads the timer; from here on it measures for
    // NetRand.
    timer_.Start();
}

void NetworkIdComponent::Update() {
    // Only an id still waiting for its assignment has anything to watch.
    if (!ambiguous_) return SetResting(true);
#if VANTORIN_DEVELOPMENT
    if (ambiguous_ && timer_.HasElapsed(5.0)) {
        PrintInfo();
        VANTORIN_ASSERT(AssertError, true,
                        "NetworkIdComponent has been ambiguous for %f seconds, probably out of "
                        "sync by now.",
                        5.0);
        std::printf("----------------------------------------\n");
    }
#endif
}

int NetworkIdComponent::NetRand() {
#if VANTORIN_DEVELOPMENT
    // The macro takes the failure as its condition, so this reports when the id is still missing.
    VANTORIN_ASSERT(AssertError, !isValid(),
                    "Attempting to ask for a net rand on an object that has not been identified");
    timer_.Stop();
    if (timer_.GetElapsedTime() <= 1.0) {
        std::printf("----------------------------------------\n");
        VANTORIN_ASSERT(AssertWarning, true,
                        "%f has not elapsed since the last call to %s this could cause "
                        "desynchronization",
                        1.0, "Vantorin::NetworkIdComponent::NetRand");
        PrintInfo();
    } else {
        timer_.Start();
    }
#endif
    // Each draw advances the generator, so one extra call on a single peer shifts its later
    // numbers.
    return random_.Rand();
}

void NetworkIdComponent::PrintInfo() const {
    std::printf("--- Printing NetworkIdComponent Info ---");
    std::printf("\nNetwork Id      | %d", networkId_);
    std::printf("\nObject Filename | %s",
                owner_ != nullptr ? owner_->GetArchetypeFile().c_str() : "");
    std::printf("\nObject Id       | %u", owner_ != nullptr ? owner_->GetId() : 0u);
    std::printf("\n");
    std::printf("----------------------------------------\n");
}

int NetworkIdOf(const GameObject* object) {
    const NetworkIdComponent* id = ComponentOf<NetworkIdComponent>(object);
    // An id of -2 is invalid too, so a component holding it also yields -1.
    return id != nullptr && id->isValid() ? id->GetNetworkId() : -1;
}

}  // namespace Vantorin
