/*
 * Fills in message headers and picks the clock slot their timestamps use. Both constructors read
 * the slot from a per-thread variable, so a NetworkClockScope must be alive before the message is
 * built.
 */
#include "network/NetworkMessageBase.h"

namespace Vantorin {

namespace {

thread_local ClockSlot constructionSlot = ClockSlot::Main;

}  // namespace

NetworkMessageBase::NetworkMessageBase(int32_t type, bool reliable, int ordering, float lifetime)
    : Message(type),
      reliable_(reliable),
      ordering_(ordering),
      lifetime_(lifetime),
      timestamp_(constructionSlot) {
    timestamp_.Start();
}

NetworkMessageBase::NetworkMessageBase(Untimed, int32_t type, bool reliable, int ordering,
                                       float lifetime)
    : Message(type),
      reliable_(reliable),
      ordering_(ordering),
      lifetime_(lifetime),
      timestamp_(constructionSlot) {}

NetworkMessageBase::NetworkClockScope::NetworkClockScope() : previous_(constructionSlot) {
    constructionSlot = ClockSlot::Network;
}

// Puts back the slot found at entry, so leaving a nested scope keeps the outer one's Network slot
// in force.
NetworkMessageBase::NetworkClockScope::~NetworkClockScope() {
    constructionSlot = previous_;
}

}  // namespace Vantorin
