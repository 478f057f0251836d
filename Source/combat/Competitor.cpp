#include "combat/Competitor.h"

#include "combat/CombatRegistry.h"
#include "core/Stream.h"

namespace Vantorin {

Competitor::~Competitor() {
    if (registered_ && CombatRegistry::Current()) CombatRegistry::Current()->RemoveCompetitor(this);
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
    if (!CombatRegistry::Current() || registered_) return;
    CombatRegistry::Current()->AddCompetitor(this);
    registered_ = true;
}

}  // namespace Vantorin
