#include "core/StateMachine.h"

#include "core/Assert.h"
#include "core/GameObject.h"
#include "core/Prefetch.h"
#include "core/State.h"

namespace Vantorin {

StateMachine::~StateMachine() {
    for (State* state : states_) delete state;
    states_.clear();
    currentState_ = nullptr;
}

bool StateMachine::IsIndex(int index) const {
    const bool valid = index >= 0 && index < static_cast<int>(states_.size());
    VANTORIN_ASSERT(AssertError, !valid, "No state with index %d.", index);
    return valid;
}

State* StateMachine::GetState(int index) const {
    return index >= 0 && index < static_cast<int>(states_.size()) ? states_[index] : nullptr;
}

void StateMachine::HandleMessage(Message* message) {
    if (State* state = currentState_) state->HandleMessage(message);
}

void StateMachine::Update() {
    State* state = currentState_;
    if (state && state->owner_.IsValid()) state->Update();
}

void StateMachine::PrefetchParts() const {
    Prefetch(currentState_, kCacheLineBytes);
}

void StateMachine::AddState(State* state, bool hears) {
    if (owner_) state->owner_ = owner_->GetHandle();
    state->SetUp();
    states_.push_back(state);
    state->isCurrent_ = static_cast<int>(states_.size()) - 1 == current_;
    currentState_ = GetState(current_);
    if (hears) SetListening(true);
}

void StateMachine::MakeCurrent(int index) {
    if (State* old = GetState(current_)) old->isCurrent_ = false;
    current_ = index;
    currentState_ = states_[index];
    currentState_->isCurrent_ = true;
}

void StateMachine::SetInitialState(int index) {
    if (!IsIndex(index)) return;
    for (int i = 0; i < static_cast<int>(states_.size()); ++i)
        if (i != index) states_[i]->DisableEdges();
    states_[index]->Enter();
    MakeCurrent(index);
}

// Only links move: the events pass that runs this keeps walking through the
// old state's later edges (still evaluated in this pass), while the new
// state's edges wait at the front for the next pass.
void StateMachine::ChangeState(int index) {
    State* current = GetState(current_);
    if (current == nullptr || !current->owner_.IsValid()) return;
    if (!IsIndex(index)) return;
    current->Exit();
    if (index == current_) {
        current->Enter();
        return;
    }
    current->DisableEdges();
    states_[index]->EnableEdges();
    // The machine still reports the old state while the new one is entered.
    states_[index]->Enter();
    MakeCurrent(index);
}

}  // namespace Vantorin
