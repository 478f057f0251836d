#pragma once

#include <cstdint>

#include "core/Component.h"
#include "core/IntrusiveList.h"
#include "core/RegistryLink.h"

namespace Vantorin {

class CombatRegistry;

// The fighting body of a player or a bot: its team, its kill and death
// counts, its dead and damage-immunity flags and its health values. Game
// logic lists every competitor and keeps it in its team's members; the
// leader of a team is the member with the most kills.
//
// Data file, by order: "[MaxHealth]", "[MoveForce]", "[JumpForce]",
// "[MaxJumpTime]", "[AirSlowdown]", "[MaxAirSlowdown]", all floats.
class Competitor : public Component, public IntrusiveList<Competitor>::Node {
public:
    static constexpr const char* kTypeName = "Competitor";

    Competitor() = default;
    // Leaves the combat registry's list and its team.
    ~Competitor() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Registers with the combat registry under team_.
    void Initialize() override;
    void HandleMessage(Message*) override {}
    void Update() override {}

    float maxHealth_ = 100.0f;
    // While set, damage is ignored (from death until shortly after respawn).
    bool protected_ = false;
    bool dead_ = false;
    float moveForce_ = 1000.0f;
    float jumpForce_ = 27000.0f;
    float maxJumpTime_ = 0.2f;
    float airSlowdown_ = 0.1f;
    float maxAirSlowdown_ = 0.8f;
    int32_t kills_ = 0;
    int32_t deaths_ = 0;
    // 0 to 2; no data value sets it, so everyone starts in team 0.
    int32_t team_ = 0;
    float health_ = 100.0f;

private:
    RegistryLink<CombatRegistry> combat_;
};

}  // namespace Vantorin
