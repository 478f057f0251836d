#pragma once

#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/Component.h"
#include "core/DeclaringClass.h"

namespace Vantorin {

class Message;
class State;

// A component holding states and the index of the current one. Transitions
// are the states' edges, events of the events system; only the current
// state's edges are active. It has no values in data files.
//
// It listens to its object's messages only once it holds a state that may
// hear them: most machines' states keep State's empty HandleMessage, and a
// crowd's every contact would otherwise load each machine and its state.
class StateMachine : public Component {
public:
    static constexpr const char* kTypeName = "StateMachine";
    StateMachine() { SetListening(false); }
    ~StateMachine() override;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    // Forwarded to the current state only.
    void HandleMessage(Message* message) override;
    // The current state's update, while the owner object still exists.
    void Update() override;
    // Starts loading the current state, which the update reads first.
    void PrefetchParts() const override;

    // Takes ownership; gives the state its owner's handle and calls its SetUp.
    // A state hears messages unless its class, known here exactly, keeps
    // State's empty HandleMessage.
    template <class S>
    void AddState(S* state) {
        using Declarer = decltype(DeclaringClassOf<void(Message*)>(&S::HandleMessage));
        const bool silent = std::is_same_v<Declarer, State*> && typeid(*state) == typeid(S);
        AddState(static_cast<State*>(state), !silent);
    }
    // Makes a state current without leaving another: every other state's
    // edges are disabled, then the state is entered.
    void SetInitialState(int index);
    // The action of every edge: leaves the current state and enters the
    // target (see StateMachine.cpp for the order).
    void ChangeState(int index);

    int GetCurrentState() const { return current_; }
    State* GetState(int index) const;
    int GetStateCount() const { return static_cast<int>(states_.size()); }

private:
    void AddState(State* state, bool hears);
    bool IsIndex(int index) const;
    // The one place the current index moves; the states' flags move with it.
    void MakeCurrent(int index);

    int current_ = 0;
    std::vector<State*> states_;
    // states_[current_] (null while there is none), kept beside the index
    // so that a frame's update reaches the state without the array.
    State* currentState_ = nullptr;
};

}  // namespace Vantorin
