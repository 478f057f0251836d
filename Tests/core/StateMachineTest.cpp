/*
 * Runs a state machine component through its transitions and checks the exact order of the calls
 * its states receive. The fixture writes two small files, lets a factory build an object with an
 * empty machine, and adds states that log each call. An edge is a condition with a target index,
 * and the edges are run by the event queue: one Update of the queue is one pass. Tests add states,
 * choose an initial one, then drive passes or direct changes and compare the log, the current
 * index and the event counts. Later tests cover message listening and the end of a machine or its
 * owner.
 */
#include <gtest/gtest.h>

#include <functional>

#include "AssertRecorder.h"
#include "TestComponents.h"
#include "core/Edge.h"
#include "core/Events.h"
#include "core/State.h"
#include "core/StateMachine.h"

namespace Vantorin {
namespace {

using Log = std::vector<std::string>;

// A state that logs what happens to it; its edges are (condition, target) pairs.
class LogState : public State {
public:
    LogState(std::string name, StateMachine* machine, Log* log,
             std::vector<std::pair<std::function<bool()>, int>> edges)
        : name_(std::move(name)), machine_(machine), log_(log), edges_(std::move(edges)) {}
    void SetUp() override {
        // The second of each pair is the index of the target state, not a pointer, so an edge may
        // name a state that is added after this one.
        for (auto& edge : edges_) AddEdge(Edge::Create(machine_, edge.first, edge.second));
    }
    void Enter() override {
        // The index is read while Enter runs, so the log shows what the machine reports in the
        // middle of a change: entering B from A logs 0, not 1.
        log_->push_back("enter " + name_ + " (current " +
                        std::to_string(machine_->GetCurrentState()) + ")");
    }
    void Exit() override { log_->push_back("exit " + name_); }
    void Update() override { log_->push_back("update " + name_); }
    void HandleMessage(Message* message) override {
        log_->push_back(name_ + " msg" + std::to_string(message->type_));
    }

    std::string name_;
    StateMachine* machine_;
    Log* log_;
    std::vector<std::pair<std::function<bool()>, int>> edges_;
};

class StateMachineTest : public ::testing::Test, public FactoryFixture {
protected:
    // The order matters: the creator has to be registered and both files written before
    // CreateObject, which reads the object file and builds the machine that it names. None.kvd is
    // empty, so the machine starts without states and each test adds its own.
    StateMachineTest() {
        factory_.AddCreator<StateMachine>();
        Write("Components/StateMachines/None.kvd", "");
        Write("Objects/Machine.kvd", "StateMachine None.kvd");
        object_ = factory_.CreateObject("Objects/Machine.kvd").Get();
        machine_ = object_->GetComponent<StateMachine>();
    }
    void Add(const std::string& name, std::vector<std::pair<std::function<bool()>, int>> edges) {
        // A state's index is the order of adding, starting at 0, and the edge targets rely on it.
        // The test keeps no pointer to the new state and never deletes it.
        machine_->AddState(new LogState(name, machine_, &log_, std::move(edges)));
    }
    Log Pass() {
        // Clearing first drops what earlier calls logged, such as the enter line of
        // SetInitialState, so the returned copy covers this one pass.
        log_.clear();
        events_.Update();
        return log_;
    }

    // No line hands this queue to the machine, yet the events of its edges are counted and run
    // here.
    Events events_;
    GameObject* object_ = nullptr;
    StateMachine* machine_ = nullptr;
    Log log_;
    // No test sets this to false, so an edge that asks for it fires whenever it is run.
    bool yes_ = true;
};

TEST_F(StateMachineTest, AlwaysTrueEdgesAlternate) {
    Add("A", {{[this] { return yes_; }, 1}});
    Add("B", {{[this] { return yes_; }, 0}});
    machine_->SetInitialState(0);
    EXPECT_EQ(log_, Log{"enter A (current 0)"});
    // B's edge exists too, but only the edges of the current state are active.
    EXPECT_EQ(events_.GetActiveCount(), 1);
    // During Enter the machine still reports the old state.
    EXPECT_EQ(Pass(), (Log{"exit A", "enter B (current 0)"}));
    EXPECT_EQ(machine_->GetCurrentState(), 1);
    // B's edge was activated in the middle of the first pass but waited for this one. Had it run
    // at once, the first pass would have gone straight back to A.
    EXPECT_EQ(Pass(), (Log{"exit B", "enter A (current 1)"}));
    EXPECT_EQ(machine_->GetCurrentState(), 0);
}

TEST_F(StateMachineTest, OldStatesLaterEdgesStillRunInTheSamePass) {
    // A's second edge holds a reference to this local, so it must stay alive through both passes.
    bool toC = true;
    Add("A", {{[this] { return yes_; }, 1}, {[&] { return toC; }, 2}});
    // This edge would lead back to A, but A's second edge moves the machine on to C within the
    // same pass, so it is never taken.
    Add("B", {{[this] { return yes_; }, 0}});
    Add("C", {});
    machine_->SetInitialState(0);
    // A's second edge follows the first in this pass and fires from B.
    EXPECT_EQ(Pass(), (Log{"exit A", "enter B (current 0)", "exit B", "enter C (current 1)"}));
    EXPECT_EQ(machine_->GetCurrentState(), 2);
    // C has no edges: nothing moves any more.
    EXPECT_EQ(Pass(), Log{});
    // Leaving A and B has switched their edges off, and C brings none.
    EXPECT_EQ(events_.GetActiveCount(), 0);
}

TEST_F(StateMachineTest, ChangeToTheCurrentStateReentersIt) {
    // The condition never holds. The edge is there to give A an event that can be counted after it
    // is re-entered.
    Add("A", {{[] { return false; }, 1}});
    Add("B", {});
    machine_->SetInitialState(0);
    log_.clear();
    machine_->ChangeState(0);
    EXPECT_EQ(log_, (Log{"exit A", "enter A (current 0)"}));
    // The exit and the new enter must balance: A's edge is active once, neither doubled by the
    // second enter nor left switched off by the exit.
    EXPECT_EQ(events_.GetActiveCount(), 1);
}

TEST_F(StateMachineTest, MessagesAndUpdatesReachOnlyTheCurrentState) {
    Add("A", {});
    Add("B", {});
    // Starting at index 1 shows that messages go to the current state and not simply to the first
    // one added.
    machine_->SetInitialState(1);
    log_.clear();
    Message message(MessageType::Collision);
    object_->SendMessage(&message);
    object_->Update();
    // The 6 is the numeric value of MessageType::Collision as HandleMessage prints it.
    EXPECT_EQ(log_, (Log{"B msg6", "update B"}));
}

TEST_F(StateMachineTest, UpdatesAndMessagesFollowEveryWayTheCurrentStateChanges) {
    // The steps build on each other: each one changes the same machine, and reached names the
    // state that must then receive the message and the update, or is null when none may.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* reached;
    };
    const Step steps[] = {
        {"no state yet", [] {}, nullptr},
        {"the first state added is current until a state is chosen", [this] { Add("A", {}); }, "A"},
        {"adding another keeps it",
         [this] {
             // Target 2 is C, which is added two steps later, still before the pass that runs this
             // edge.
             Add("B", {{[this] { return yes_; }, 2}});
         },
         "A"},
        {"the initial state chosen", [this] { machine_->SetInitialState(1); }, "B"},
        {"a state added later keeps the current one", [this] { Add("C", {}); }, "B"},
        {"an edge's change", [this] { Pass(); }, "C"},
        {"a change by hand", [this] { machine_->ChangeState(0); }, "A"},
        {"a change to the current state", [this] { machine_->ChangeState(0); }, "A"},
        {"a change to no state is refused",
         [this] {
             // Index 7 is outside the three states. The recorder lives just for this call, and A
             // must stay current afterwards.
             AssertRecorder recorder;
             machine_->ChangeState(7);
         },
         "A"},
    };
    for (const Step& step : steps) {
        step.change();
        log_.clear();
        // Called after every change and before the message, even while there is no state, so
        // whatever it prepares has to match the state that is current now.
        machine_->PrefetchParts();
        Message message(MessageType::Collision);
        object_->SendMessage(&message);
        object_->Update();
        // The change's own enter and exit lines were cleared above, leaving exactly one message
        // line followed by one update line.
        const Log expected = step.reached == nullptr ? Log{}
                                                     : Log{std::string(step.reached) + " msg6",
                                                           std::string("update ") + step.reached};
        EXPECT_EQ(log_, expected) << step.what;
    }
}

// Which states say they are current, one character a state ('1': current).
std::string CurrentFlags(const StateMachine& machine) {
    std::string flags;
    // The position in the string is the state's index: "001" means that state 2 alone says it is
    // current.
    for (int i = 0; i < machine.GetStateCount(); ++i)
        flags += machine.GetState(i)->IsCurrent() ? '1' : '0';
    return flags;
}

TEST_F(StateMachineTest, EachStateKnowsWhetherItIsTheCurrentOne) {
    Add("A", {{[this] { return yes_; }, 1}});
    Add("B", {});
    Add("C", {});
    // Before any initial state the index is 0, so A counts as current.
    EXPECT_EQ(CurrentFlags(*machine_), "100");
    struct Step {
        const char* what;
        std::function<void()> run;
        const char* flags;
    };
    // Each step starts from the state the previous one left. The change to A is needed before the
    // pass, since A's edge can fire only while A is current; it then leads to index 1, "010".
    const Step steps[] = {
        {"initial state C", [this] { machine_->SetInitialState(2); }, "001"},
        {"change to A", [this] { machine_->ChangeState(0); }, "100"},
        {"A's edge fires", [this] { Pass(); }, "010"},
        {"re-enter B", [this] { machine_->ChangeState(1); }, "010"},
        {"initial state A", [this] { machine_->SetInitialState(0); }, "100"},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(CurrentFlags(*machine_), step.flags) << step.what;
        // The index and the flags are two answers to the same question, so the state at the
        // current index must hold the flag.
        EXPECT_TRUE(machine_->GetState(machine_->GetCurrentState())->IsCurrent()) << step.what;
    }
}

// While a state is entered the machine still reports the old one; so do the flags.
TEST_F(StateMachineTest, AnEnteredStateIsNotCurrentUntilItsEnterReturns) {
    class Entered : public State {
    public:
        explicit Entered(std::string* seen) : seen_(seen) {}
        // Stores the answer given during Enter itself; after ChangeState returns it would be too
        // late to see the difference.
        void Enter() override { *seen_ = IsCurrent() ? "current" : "not current"; }
        std::string* seen_;
    };
    std::string seen;
    Add("A", {});
    machine_->AddState(new Entered(&seen));
    machine_->SetInitialState(0);
    machine_->ChangeState(1);
    EXPECT_EQ(seen, "not current");
    // Once the change is complete the flag has moved: A has lost it and the new state has it.
    EXPECT_EQ(CurrentFlags(*machine_), "01");
}

// A machine that listens to no message is passed over by its object's
// messages; it must listen whenever one of its states may act on one.
TEST(StateMachineListeningTest, ListensOnceAStateMayHear) {
    struct Silent : State {};
    struct Hearing : State {
        // The body is empty on purpose: a state counts as hearing because its class overrides the
        // handler, whatever the handler does.
        void HandleMessage(Message*) override {}
    };
    // Has no handler of its own, so looking at this class alone would miss the one it inherits.
    struct InheritsAHandler : Hearing {};
    struct Case {
        const char* what;
        std::function<void(StateMachine&)> add;
        bool hears;
    };
    const Case cases[] = {
        {"no state", [](StateMachine&) {}, false},
        {"states with the empty handler",
         [](StateMachine& m) {
             m.AddState(new Silent);
             m.AddState(new Silent);
         },
         false},
        {"a state with a handler after a silent one",
         [](StateMachine& m) {
             // The silent state comes first, so one hearing state must be enough whatever was
             // added before it.
             m.AddState(new Silent);
             m.AddState(new Hearing);
         },
         true},
        {"a handler inherited", [](StateMachine& m) { m.AddState(new InheritsAHandler); }, true},
        {"a state whose class is not known exactly",
         [](StateMachine& m) {
             // The object is a Silent, but AddState sees just a State pointer. Its real class
             // could have a handler, so the machine must listen, though the same object added as a
             // Silent does not make it do so.
             State* state = new Silent;
             m.AddState(state);
         },
         true},
    };
    for (const Case& c : cases) {
        StateMachine machine;
        c.add(machine);
        EXPECT_EQ(machine.HearsMessages(), c.hears) << c.what;
    }
}

TEST_F(StateMachineTest, DeletedMachineLeavesNoTransitions) {
    Add("A", {{[this] { return yes_; }, 1}});
    Add("B", {{[this] { return yes_; }, 0}});
    machine_->SetInitialState(0);
    // Counts the events of both edges, whether active or not.
    EXPECT_EQ(events_.GetEventCount(), 2u);
    // Destroy followed by the factory's Update deletes the object with its machine. From then on
    // object_ and machine_ dangle and must not be used.
    object_->Destroy();
    factory_.Update();
    EXPECT_EQ(events_.GetEventCount(), 0u);
    // With no event left, a later pass cannot reach the deleted machine or its states.
    EXPECT_EQ(Pass(), Log{});
}

TEST_F(StateMachineTest, TransitionsOfAMachineWhoseOwnerIsGoneAreIgnored) {
    Add("A", {{[this] { return yes_; }, 1}});
    Add("B", {});
    machine_->SetInitialState(0);
    // Stripped from its object, which is then deleted: the machine lives on.
    Component* stripped = object_->RemoveComponent("StateMachine");
    object_->Destroy();
    factory_.Update();
    // Drops the enter line of SetInitialState, so whatever appears below comes from the machine
    // without an owner.
    log_.clear();
    // Neither the change nor the update may reach a state: A is not exited, B is not entered and
    // nothing is updated.
    machine_->ChangeState(1);
    machine_->Update();
    EXPECT_EQ(log_, Log{});
    // A removed component belongs to the caller. This is the same machine that machine_ points to,
    // so it is deleted last.
    delete stripped;
}

}  // namespace
}  // namespace Vantorin
