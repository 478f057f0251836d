#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "SteppedFrameDriver.h"
#include "combat/Selector.h"
#include "core/Component.h"
#include "core/ComponentCreator.h"
#include "core/Core.h"
#include "core/DataManager.h"
#include "core/EngineHarness.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/TempFolder.h"
#include "core/Transform.h"
#include "core/TwBar.h"
#include "core/TweakBar.h"
#include "flow/GameLogic.h"
#include "flow/GameState.h"
#include "platform/TweakScreen.h"
#include "rendering/Model.h"
#include "world/EconomyRegistry.h"

namespace Vantorin {
namespace {

using Log = std::vector<std::string>;

// A state that writes each step it is given into the log.
class LoggingState : public GameState {
public:
    LoggingState(const std::string& name, Log* log) : GameState(name), log_(log) {}
    void Load() override { log_->push_back(name_ + ":Load"); }
    void Initialize() override {
        log_->push_back(name_ + ":Initialize");
        if (onInitialize_) onInitialize_();
    }
    void Update() override {
        log_->push_back(name_ + ":Update");
        if (onUpdate_) onUpdate_();
    }
    void Free() override { log_->push_back(name_ + ":Free"); }
    void Unload() override { log_->push_back(name_ + ":Unload"); }

    Log* log_;
    std::function<void()> onInitialize_;
    std::function<void()> onUpdate_;
};

// A component that logs its updates under its object's id and can act then.
class Ticker : public Component {
public:
    static constexpr const char* kTypeName = "Ticker";
    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override {}
    void HandleMessage(Message*) override {}
    void Update() override {
        if (TheLog()) TheLog()->push_back("object " + std::to_string(owner_->GetId()));
        if (OnUpdate()) OnUpdate()(owner_);
    }
    static Log*& TheLog() {
        static Log* log = nullptr;
        return log;
    }
    static std::function<void(GameObject*)>& OnUpdate() {
        static std::function<void(GameObject*)> onUpdate;
        return onUpdate;
    }
};

class GameLogicTest : public ::testing::Test, protected EngineHarness {
protected:
    GameLogicTest() {
        folder_.Write("Objects/Ticking.kvd", "Ticker None.kvd\n");
        folder_.Write("Components/Tickers/None.kvd", "");
        factory_.AddCreator<Ticker>();
        Ticker::TheLog() = &log_;
    }
    ~GameLogicTest() override {
        Ticker::TheLog() = nullptr;
        Ticker::OnUpdate() = nullptr;
    }
    Log Take() {
        Log lines;
        lines.swap(log_);
        return lines;
    }

    GameLogic logic_;
    Log log_;
    LoggingState a_{"A", &log_};
    LoggingState b_{"B", &log_};
};

TEST_F(GameLogicTest, StartsWithAnEmptyStackAndTheEngineCreators) {
    EXPECT_STREQ(logic_.GetName(), "GameLogic");
    EXPECT_TRUE(logic_.GetStates().empty());
    EXPECT_EQ(logic_.GetTopState(), nullptr);
    logic_.Update();  // nothing to update, nothing to run
    EXPECT_EQ(Take(), Log{});
    folder_.Write("T.kvd", "[Position] 1 , 2 , 3 [Rotation] 0 , 0 , 0");
    folder_.Write("C.kvd", "[NumberOfObjects] 0");
    Component* transform = factory_.CreateComponent("Transform", "T.kvd");
    Component* connector = factory_.CreateComponent("Connector", "C.kvd");
    EXPECT_NE(transform, nullptr);
    EXPECT_NE(connector, nullptr);
    delete transform;
    delete connector;
    for (const char* type :
         {"StateMachine", "ShootingStateMachine", "CollisionList", "ClickBody"}) {
        AssertRecorder recorder;
        factory_.AddCreator(type, new ComponentTypeCreator<Ticker>);  // taken already
        if (VANTORIN_DEVELOPMENT) {
            EXPECT_TRUE(recorder.Saw("already exists")) << type;
        }
    }
    EXPECT_FLOAT_EQ(logic_.GetCombat().respawnDelay_, 3.0f);
    EXPECT_FLOAT_EQ(logic_.GetCombat().immunityDelay_, 3.0f);
    EXPECT_EQ(logic_.scoreLimit_, 15);
    EXPECT_TRUE(logic_.GetAlienMind().running_);
    EXPECT_EQ(a_.GetLevelFolder(), "Levels/A");
    EXPECT_EQ(a_.GetLevelFile(), "Levels/A/GameObjects.kvd");
}

TEST_F(GameLogicTest, PushPopAndChangeAtOnce) {
    logic_.PushState(&a_);
    logic_.PushState(&b_);
    EXPECT_EQ(Take(), (Log{"A:Load", "A:Initialize", "B:Load", "B:Initialize"}));
    EXPECT_EQ(logic_.GetTopState(), &b_);

    // A change to the top state restarts it and keeps what it loaded.
    logic_.ChangeState(&b_);
    EXPECT_EQ(Take(), (Log{"B:Free", "B:Initialize"}));
    // Only the top state is replaced; the one below is left alone.
    LoggingState c("C", &log_);
    logic_.ChangeState(&c);
    EXPECT_EQ(Take(), (Log{"B:Free", "B:Unload", "C:Load", "C:Initialize"}));
    EXPECT_EQ(logic_.GetStates(), (std::vector<GameState*>{&a_, &c}));

    logic_.PopState();
    logic_.Update();
    EXPECT_EQ(Take(), (Log{"C:Free", "C:Unload", "A:Update"}));
    logic_.PopState();
    EXPECT_EQ(Take(), (Log{"A:Free", "A:Unload"}));

    // On an empty stack a change pushes, and a pop is a reported mistake.
    logic_.ChangeState(&a_);
    EXPECT_EQ(Take(), (Log{"A:Load", "A:Initialize"}));
    logic_.PopState();
    Take();
    AssertRecorder recorder;
    logic_.PopState();
    logic_.Update();
    EXPECT_EQ(Take(), Log{});
    if (VANTORIN_DEVELOPMENT) {
        EXPECT_TRUE(recorder.Saw("the state stack is empty"));
    }
}

TEST_F(GameLogicTest, RequestsFromTheTopStateRunAfterItsUpdateInTheSameFrame) {
    logic_.PushState(&a_);
    Take();
    // A pop then a push, made during the update, run in that order; the
    // popped state is not updated again.
    bool once = true;
    a_.onUpdate_ = [this, &once] {
        if (!once) return;
        once = false;
        logic_.RequestPopState();
        logic_.RequestPushState(&b_);
    };
    logic_.Update();
    EXPECT_EQ(Take(), (Log{"A:Update", "A:Free", "A:Unload", "B:Load", "B:Initialize"}));
    logic_.Update();
    EXPECT_EQ(Take(), (Log{"B:Update"}));

    // A request made while a request runs is carried out in the same pass.
    LoggingState c("C", &log_);
    LoggingState chain("Chain", &log_);
    chain.onInitialize_ = [this, &c] { logic_.RequestChangeState(&c); };
    b_.onUpdate_ = [this, &chain] { logic_.RequestChangeState(&chain); };
    logic_.Update();
    EXPECT_EQ(Take(), (Log{"B:Update", "B:Free", "B:Unload", "Chain:Load", "Chain:Initialize",
                           "Chain:Free", "Chain:Unload", "C:Load", "C:Initialize"}));
}

TEST_F(GameLogicTest, RequestsMadeLaterInTheFrameRunInTheNext) {
    logic_.PushState(&a_);
    logic_.Update();
    Take();
    // As an event or a timer would, after game logic's update.
    logic_.RequestChangeState(&b_);
    EXPECT_EQ(Take(), Log{});
    logic_.Update();
    EXPECT_EQ(Take(), (Log{"A:Update", "A:Free", "A:Unload", "B:Load", "B:Initialize"}));
}

TEST_F(GameLogicTest, ObjectsMadeAndDestroyedDuringTheUpdate) {
    const uint32_t first = factory_.CreateObject("Objects/Ticking.kvd").GetId();
    const uint32_t second = factory_.CreateObject("Objects/Ticking.kvd").GetId();
    const uint32_t third = factory_.CreateObject("Objects/Ticking.kvd").GetId();
    logic_.PushState(&a_);
    Take();

    // The first object makes two objects and destroys the second one.
    uint32_t made = 0;
    Ticker::OnUpdate() = [&](GameObject* object) {
        if (object->GetId() != first || made) return;
        made = factory_.CreateObject("Objects/Ticking.kvd").GetId();
        factory_.CreateObject("Objects/Ticking.kvd");
        factory_.Find(second)->Destroy();
    };
    logic_.Update();
    // The destroyed object lives until the factory's update; the new ones
    // join in the next frame. Objects are stepped before the state.
    const auto line = [](uint32_t id) { return "object " + std::to_string(id); };
    EXPECT_EQ(Take(), (Log{line(first), line(second), line(third), "A:Update"}));
    factory_.Update();
    logic_.Update();
    EXPECT_EQ(Take(), (Log{line(first), line(third), line(made), line(made + 1), "A:Update"}));

    // Objects keep being stepped whatever the stack holds.
    logic_.PopState();
    Take();
    logic_.Update();
    EXPECT_EQ(Take().size(), 4u);
}

// Only objects with something to update are stepped, in id order; one that
// comes to need an update during the walk is stepped in the same frame when
// its id comes later, as a walk over every object would step it.
TEST_F(GameLogicTest, ObjectsAreSteppedOnceTheyHaveSomethingToUpdate) {
    folder_.Write("Objects/Still.kvd", "Transform Zero.kvd\n");
    folder_.Write("Components/Transforms/Zero.kvd", "[Position] 0 , 0 , 0 [Rotation] 0 , 0 , 0");
    GameObject* before = factory_.CreateObject("Objects/Still.kvd").Get();
    const uint32_t ticking = factory_.CreateObject("Objects/Ticking.kvd").GetId();
    GameObject* after = factory_.CreateObject("Objects/Still.kvd").Get();
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(factory_.GetUpdatedObjects().size(), 1u);
    bool added = false;
    Ticker::OnUpdate() = [&](GameObject* object) {
        if (object->GetId() != ticking || added) return;
        added = true;
        for (GameObject* still : {before, after}) {
            Ticker* ticker = new Ticker;
            ticker->SetOwner(still);
            still->AddComponent(ticker);
        }
    };
    const auto line = [](const GameObject* object) {
        return "object " + std::to_string(object->GetId());
    };
    logic_.Update();
    EXPECT_EQ(Take(), (Log{"object " + std::to_string(ticking), line(after)}));
    logic_.Update();
    EXPECT_EQ(Take(), (Log{line(before), "object " + std::to_string(ticking), line(after)}));
}

// Models rest between glows and leave the walk, but every glow shows as if
// every model were stepped every frame: a twin of each model, stepped every
// frame where the walk would have reached it, gives the same colours. Glows
// start from an object before the model (stepped that frame), from a
// component before it in its own object, and from an object after it (from
// the next frame); so do colours written from outside.
TEST_F(GameLogicTest, ModelsRestBetweenGlowsAndGlowAsIfSteppedEveryFrame) {
    factory_.AddCreator<Model>();
    factory_.AddCreator("Alpha", new ComponentTypeCreator<Ticker>);
    folder_.Write("Components/Alphas/None.kvd", "");
    folder_.Write("Components/Transforms/Zero.kvd", "[Position] 0 , 0 , 0 [Rotation] 0 , 0 , 0");
    folder_.Write("Components/Models/Lamp.kvd",
                  "[ModelName] box [TextureName] none [Size] 1 , 1 , 1 "
                  "[Color] 0.5 , 0.5 , 0.5 , 1 [GlowColor] 3 , 2 , 1 , 1 "
                  "[GlowFrequency] 2 [Deformable] 0");
    folder_.Write("Objects/Lamp.kvd", "Alpha None.kvd\nModel Lamp.kvd\nTransform Zero.kvd\n");
    folder_.Write("Objects/Plain.kvd", "Model Lamp.kvd\nTransform Zero.kvd\n");
    const uint32_t early = factory_.CreateObject("Objects/Ticking.kvd").GetId();
    GameObject* lamp = factory_.CreateObject("Objects/Lamp.kvd").Get();
    GameObject* plain = factory_.CreateObject("Objects/Plain.kvd").Get();
    const uint32_t late = factory_.CreateObject("Objects/Ticking.kvd").GetId();
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(plain, nullptr);
    Model* lampModel = lamp->GetComponent<Model>();
    Model* plainModel = plain->GetComponent<Model>();
    ASSERT_NE(lampModel, nullptr);
    ASSERT_NE(plainModel, nullptr);
    std::unique_ptr<Component> lampTwin(
        factory_.CreateComponent("Model", "Components/Models/Lamp.kvd"));
    std::unique_ptr<Component> plainTwin(
        factory_.CreateComponent("Model", "Components/Models/Lamp.kvd"));
    Model& lampStep = dynamic_cast<Model&>(*lampTwin);
    Model& plainStep = dynamic_cast<Model&>(*plainTwin);
    const float red[4] = {2, 0, 0, 1};

    int frame = 0;
    Ticker::TheLog() = nullptr;
    Ticker::OnUpdate() = [&](GameObject* object) {
        const uint32_t id = object->GetId();
        if (id == early && frame == 3) plainModel->StartGlow(0.05f);
        if (id == early && frame == 14) plainModel->StartColorGlow(red, 0.1f);
        if (id == lamp->GetId() && frame == 5) lampModel->StartGlow(0.0f);
        if (id == lamp->GetId() && frame == 20) lampModel->StopGlow();
        if (id == late && frame == 9) plainModel->StartGlow(0.1f);
        if (id == late && frame == 25) lampModel->StartGlow(0.05f);
        // A colour written from outside holds until the model's next update.
        if ((id == early && frame == 30) || (id == late && frame == 33)) {
            plainModel->colour_[1] = 0.25f;
            plainModel->ColourWritten();
        }
    };
    const auto listed = [this](const GameObject* object) {
        const std::vector<GameObject*>& objects = factory_.GetUpdatedObjects();
        return std::count(objects.begin(), objects.end(), object) == 1;
    };
    const auto same = [](const Model& model, const Model& twin) {
        return std::equal(model.colour_, model.colour_ + 4, twin.colour_) &&
               model.glowRemaining_ == twin.glowRemaining_ &&
               model.endlessGlow_ == twin.endlessGlow_;
    };
    EXPECT_EQ(plainModel->colour_[0], 0.5f);  // until its first update
    std::vector<int> plainListed;
    Core::ResetFrameTiming();
    Core core;
    core.SetStepMode(true);
    SteppedFrameDriver driver;
    core.AddSystem(&logic_);
    core.AddSystem(&factory_);
    core.AddSystem(&driver);
    driver.Run(core, 40, [&](float) {
        // The twins as the walk reaches them: the early starts before the
        // step, the late ones after it.
        if (frame == 5) lampStep.StartGlow(0.0f);
        if (frame == 20) lampStep.StopGlow();
        lampStep.Update();
        if (frame == 25) lampStep.StartGlow(0.05f);
        if (frame == 3) plainStep.StartGlow(0.05f);
        if (frame == 14) plainStep.StartColorGlow(red, 0.1f);
        if (frame == 30) plainStep.colour_[1] = 0.25f;
        plainStep.Update();
        if (frame == 9) plainStep.StartGlow(0.1f);
        if (frame == 33) plainStep.colour_[1] = 0.25f;

        EXPECT_TRUE(same(*lampModel, lampStep)) << "frame " << frame;
        EXPECT_TRUE(same(*plainModel, plainStep)) << "frame " << frame;
        // The lamp's Alpha keeps its object in the walk.
        EXPECT_TRUE(listed(lamp)) << "frame " << frame;
        if (listed(plain)) plainListed.push_back(frame);
        ++frame;
    });
    core.RemoveAllSystems();
    EXPECT_EQ(frame, 40);
    EXPECT_EQ(plainModel->colour_[0], 1.0f);
    EXPECT_TRUE(plainModel->IsResting());
    // The plain model is walked only from a glow's start to its end.
    ASSERT_FALSE(plainListed.empty());
    EXPECT_EQ(plainListed.front(), 3);
    EXPECT_LT(plainListed.size(), 25u);
    EXPECT_EQ(plainListed.back(), 33);
}

// The economy's calls reach the cursor: the selection of an object with a
// Selector is read and cleared; any other object has none and is left alone.
TEST_F(GameLogicTest, TheEconomysCallsReadAndClearTheCursorsSelection) {
    folder_.Write("Objects/Cursor.kvd", "Selector None.kvd\n");
    folder_.Write("Objects/Plain.kvd", "Ticker None.kvd\n");
    folder_.Write("Components/Selectors/None.kvd", "");
    GameObject* cursor = factory_.CreateObject("Objects/Cursor.kvd").Get();
    GameObject* plain = factory_.CreateObject("Objects/Plain.kvd").Get();
    ASSERT_TRUE(cursor != nullptr && plain != nullptr);
    const EconomyRegistry& economy = logic_.GetEconomy();
    EXPECT_FALSE(economy.Selection(*cursor).IsValid());
    cursor->GetComponent<Selector>()->Select(plain->GetHandle());
    EXPECT_EQ(economy.Selection(*cursor), plain->GetHandle());
    EXPECT_FALSE(economy.Selection(*plain).IsValid());
    economy.ClearSelection(*plain);
    EXPECT_EQ(economy.Selection(*cursor), plain->GetHandle());
    economy.ClearSelection(*cursor);
    EXPECT_FALSE(economy.Selection(*cursor).IsValid());
}

#if VANTORIN_DEVELOPMENT
TEST(GameLogicTweakTest, ZoomInfluenceInTheClosedLogicGroup) {
    TempFolder folder(true);
    DataManager cache;
    Factory factory;
    TweakBar bar("Quorvel");
    TweakBar::SetMainBar(&bar);
    {
        GameLogic logic;
        TwVar* entry = bar.GetBar()->FindVar("Zoom Influence");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->group->name, "LOGIC");
        EXPECT_FALSE(entry->group->opened);
        EXPECT_FALSE(entry->readOnly);
        EXPECT_EQ(entry->precision, 1);
        EXPECT_DOUBLE_EQ(entry->step, 0.1);
        EXPECT_DOUBLE_EQ(entry->GetNumber(), 2.0);
        entry->SetNumber(7.0);  // max 5
        EXPECT_DOUBLE_EQ(entry->GetNumber(), 5.0);
    }
    TweakBar::SetMainBar(nullptr);
    TwTerminate();
}
#endif

}  // namespace
}  // namespace Vantorin
