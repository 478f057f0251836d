#include "combat/Competitor.h"

#include "combat/CombatRegistry.h"
#include "core/Stream.h"

namespace Vantorin {

Competitor::~Competitor() {
    if (CombatRegistry* combat = combat_.Get()) combat->RemoveCompetitor(this);
}

void Competitor::Serialize(Stream& stream) {
    stream.Write("[MaxHealth]").Write(maxHealth_).Write("\n");
    stream.Write("[MoveForce]").Write(moveForce_).Write("\n");
    stream.Write("[JumpForce]").Write(jumpForce_).Write("\n");
    stream.Write("[MaxJumpTime]").Write(maxJumpTime_).Write("\n");
    stream.Write("[AirSlowdown]").Write(airSlowdown_).Write("\n");
    stream.Write("[MaxAirSlowdown]").Write(maxAirSlowdown_).Write("\n");
}

void Competitor::Deserialize(Stream& stream) {
    stream.Read(maxHealth_).Read(moveForce_).Read(jumpForce_).Read(maxJumpTime_);
    stream.Read(airSlowdown_).Read(maxAirSlowdown_);
}

void Competitor::Initialize() {
    CombatRegistry* combat = CombatRegistry::Current();
    if (combat == nullptr || combat_.Get() != nullptr) return;
    combat->AddCompetitor(this);
    combat_.Join(combat);
}

}  // namespace Vantorin
