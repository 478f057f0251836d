/*
 * Plays the end of a match on a real core with stepped frames, small object files written by the
 * fixture, and two counting states in place of the level and the menu. A test makes the match
 * rules, gives team 0 a leader with enough kills, and lets the events pass notice it. The outcome
 * is read from outside: the texts in the factory, the alpha of the black sprite, the stack of
 * states and the counters of each state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "SteppedFrameDriver.h"
#include "combat/Competitor.h"
#include "combat/Player.h"
#include "core/Core.h"
#include "core/EngineHarness.h"
#include "core/Events.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "flow/AnimatedPopup.h"
#include "flow/GameLogic.h"
#include "flow/GameState.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"

namespace Vantorin {
namespace {

// A state that counts its steps.
class CountingState : public GameState {
public:
    explicit CountingState(const char* name) : GameState(name) {}
    void Load() override { ++loads_; }
    void Initialize() override { ++initializes_; }
    void Update() override {}
    void Free() override { ++frees_; }
    void Unload() override {}
    int loads_ = 0, initializes_ = 0, frees_ = 0;
};

// The harness base supplies the folder and the factory, and the systems under test are members
// here, so each test starts with a fresh set.
class MatchRulesTest : public ::testing::Test, protected EngineHarness {
protected:
    MatchRulesTest() {
        folder_.Write("Objects/TestText.kvd", "Transform Plain.kvd\nText TestText.kvd\n");
        folder_.Write("Objects/BlackSprite.kvd", "Transform Plain.kvd\nSprite BlackSprite.kvd\n");
        // The announcement expected below, "Player2 Wins!", carries the name of this file.
        folder_.Write("Objects/Player2.kvd", "Competitor Plain.kvd\n");
        folder_.Write("Objects/Notice.kvd", "Transform Plain.kvd\nSprite Notice.kvd\n");
        folder_.Write("Components/Transforms/Plain.kvd", "0 , 0 , 0 0 , 0 , 0\n");
        folder_.Write("Components/Texts/TestText.kvd", "Text font 10 0.1 1 , 1 , 1 , 1\n");
        // A sprite made from this file starts at alpha 0, from which the fade tests measure.
        folder_.Write("Components/Sprites/BlackSprite.kvd", "black\n2 , 2\n0 , 0 , 0 , 0\n1\n");
        folder_.Write("Components/Sprites/Notice.kvd", "newplanet\n128 , 128\n1 , 1 , 1 , 1\n0\n");
        folder_.Write("Components/Competitors/Plain.kvd", "100 1000 27000 0.2 0.1 0.8\n");
        AddCreators<Sprite, Text>();
        core_.SetStepMode(true);
        // The order matters to the timings below. Events run before the driver, so what a frame
        // callback changes is noticed by the rules one frame later, and a state change requested
        // by an event waits for the logic's turn in the next frame.
        core_.AddSystem(&logic_);
        core_.AddSystem(&events_);
        core_.AddSystem(&driver_);
        core_.AddSystem(&factory_);
        logic_.PushState(&level_);
        logic_.SetMainMenu(&menu_);
    }
    // The systems are declared after core_ and so are destroyed before it; removing them first
    // leaves the core no pointers to dead systems. The objects then go while the logic and the
    // events still exist.
    ~MatchRulesTest() override {
        core_.RemoveAllSystems();
        factory_.DestroyAll();
    }

    // The callback gets the game time of each frame, at 60 frames a second, and may be null when a
    // test only needs time to pass.
    void Run(int frames, std::function<void(float)> onFrame) {
        driver_.Run(core_, frames, std::move(onFrame));
    }
    // A leader of team 0 with `kills`, made from "Objects/Player2.kvd".
    GameObject* Leader(int kills) {
        // The kills are written directly, so UpdateLeader has to follow for the team's score and
        // leader to take them in.
        GameObject* object = factory_.CreateObject("Objects/Player2.kvd").Get();
        object->GetComponent<Competitor>()->kills_ = kills;
        logic_.GetCombat().GetTeam(0).UpdateLeader(0);
        return object;
    }
    std::vector<Text*> Texts() const {
        std::vector<Text*> texts;
        for (const Factory::ObjectPair& pair : factory_.GetObjects())
            if (Text* text = dynamic_cast<Text*>(pair.second->GetComponent("Text")))
                texts.push_back(text);
        return texts;
    }
    // Null until the fade has made its sprite, and again once that sprite is destroyed.
    Sprite* Fade() const {
        GameObject* object = logic_.fadeSprite_.Get();
        return object ? dynamic_cast<Sprite*>(object->GetComponent("Sprite")) : nullptr;
    }

    Core core_;
    Events events_;
    GameLogic logic_;
    SteppedFrameDriver driver_;
    CountingState level_{"Level"};
    CountingState menu_{"Menu"};
};

TEST_F(MatchRulesTest, TeamZeroAtTheLimitIsAnnouncedFadesToBlackAndChangesToTheMenuOnce) {
    logic_.CreateMatchEvents();
    logic_.EnableMatchEvents();
    ASSERT_EQ(logic_.GetMatchEvents().size(), 2u);
    EXPECT_TRUE(logic_.GetMatchEvents()[0]->IsEnabled());
    EXPECT_FALSE(logic_.GetMatchEvents()[1]->IsEnabled());

    float won = -1.0f;        // the game time of the events pass that started the win
    float opaque = -1.0f;     // when the black sprite first reached alpha 1
    float lastRaise = -1.0f;  // the last frame in which the fade raised the alpha
    float menuAt = -1.0f;     // when the menu was on top
    float probe = 0.0f;
    Run(60 * 10, [&](float now) {
        // The score is 0 only until the first leader is made, so this block runs once, at the
        // first frame from 1 s on.
        if (now >= 1.0f && logic_.GetCombat().GetTeam(0).score_ == 0) {
            Leader(14);
            EXPECT_EQ(logic_.GetCombat().GetTeam(0).score_, 14);
            Leader(15);  // the limit, reached after this frame's events pass
        }
        // The first text marks the win. The limit is reached after the events pass of the frame at
        // 1 s, so the text appears a frame later, at about 1.017 s.
        if (won < 0 && !Texts().empty()) won = now;
        if (Sprite* fade = Fade()) {
            if (opaque < 0 && fade->color_.w >= 1.0f) opaque = now - won;
            // From 4 s on, lower the alpha each frame to see whether the fade still raises it.
            if (won >= 0 && now - won >= 4.0f) {
                // The alpha was set to 0.5 in the frame before, so a higher value now means the
                // fade has raised it since. The first round has no earlier probe to compare with
                // and is skipped. Starting at 4 s leaves the measurement of full black, due at
                // about 3.33 s, undisturbed.
                if (fade->color_.w > probe && probe > 0.0f) lastRaise = now - won;
                fade->color_.w = probe = 0.5f;
            }
        }
        if (menuAt < 0 && logic_.GetTopState() == &menu_) menuAt = now - won;
    });
    const float frame = 1.0f / 60.0f;
    ASSERT_GE(won, 0.0f);
    EXPECT_NEAR(won, 1.0f + frame, 1.5f * frame);
    std::vector<Text*> texts = Texts();
    // The team stays at the limit for the rest of the run, so a rule that fired again would leave
    // a second text.
    ASSERT_EQ(texts.size(), 1u) << "announced once";
    EXPECT_EQ(texts[0]->GetText(), "Player2 Wins!");
    EXPECT_EQ(texts[0]->size_, 25.0f);
    // At 0.3 a second, alpha goes from 0 to 1 in about 3.33 s, which is 200 steps of 0.005.
    EXPECT_NEAR(opaque, 1.0f / 0.3f, 2 * frame);
    EXPECT_NEAR(lastRaise, GameLogic::kFadeEnd, 2 * frame);
    // The extra frame is the wait between the timer's request and the logic's change of state.
    EXPECT_NEAR(menuAt, GameLogic::kMenuDelay + frame, 2 * frame);
    EXPECT_EQ(menu_.loads_, 1);
    EXPECT_EQ(menu_.initializes_, 1);
    EXPECT_EQ(level_.frees_, 1);
    EXPECT_EQ(logic_.GetStates(), std::vector<GameState*>{&menu_});
}

// L pressed in the frame the won match's menu comes due: the developer keys'
// events were made with the level, before the win's timers, so they act
// first in that events pass and the editor's push is queued ahead of the
// change. The level goes with every state over it, and the menu is the one
// state left.
TEST_F(MatchRulesTest, AStatePushedOverTheLevelAsTheMenuComesDueGoesWithTheLevel) {
    CountingState editor("Editor");
    float won = -1.0f;
    // Created ahead of the match events to take the place of the developer keys. The condition
    // stays false until the win is seen, then turns true in the same events pass in which the menu
    // is due.
    events_.Create(
        [&] { return won >= 0.0f && won + GameLogic::kMenuDelay <= core_.GetGameTime(); },
        [&] { logic_.RequestPushState(&editor); }, false, true, false);
    logic_.CreateMatchEvents();
    logic_.EnableMatchEvents();
    Leader(15);
    Run(60 * 7, [&](float now) {
        if (won < 0.0f && !Texts().empty()) won = now;
    });
    ASSERT_GE(won, 0.0f);
    EXPECT_EQ(logic_.GetStates(), std::vector<GameState*>{&menu_});
    // Shows that the editor really was pushed; the list of states alone would look the same if the
    // push had been lost.
    EXPECT_EQ(editor.initializes_, 1);
    EXPECT_EQ(editor.frees_, 1);
    EXPECT_EQ(level_.frees_, 1);
    EXPECT_EQ(menu_.initializes_, 1);
}

TEST_F(MatchRulesTest, TheBlackSpriteIsRemadeWhenGoneAndAnAlphaAboveOneComesDown) {
    logic_.CreateMatchEvents();
    logic_.EnableMatchEvents();
    Leader(15);
    std::vector<float> alphas;
    Run(30, [&](float) {
        Sprite* fade = Fade();
        // Frames without a sprite are not recorded, so the indices below count frames in which one
        // existed.
        if (fade == nullptr) return;
        alphas.push_back(fade->color_.w);
        if (alphas.size() == 5) fade->GetOwner()->Destroy();  // a fresh one follows
        // The tenth alpha is recorded before this change, so index 10 holds the first value after
        // it: one step of 0.005 down from 1.5, which is 1.495.
        if (alphas.size() == 10) fade->color_.w = 1.5f;
    });
    // Keeps the indices below in range, and stops the test if the sprite failed to come back.
    ASSERT_GE(alphas.size(), 20u);
    EXPECT_NEAR(alphas[0], 0.3f / 60.0f, 1e-4f);
    EXPECT_NEAR(alphas[5], 0.3f / 60.0f, 1e-4f) << "made again from the file";
    EXPECT_NEAR(alphas[10], 1.5f - 0.3f / 60.0f, 1e-4f);
}

TEST_F(MatchRulesTest, ALeaderGoneAtTheWinIsNamedByItsTeamAndNothingBreaks) {
    struct Case {
        bool leaderAlive;
        const char* text;
    };
    for (const Case& c : {Case{true, "Player2 Wins!"}, Case{false, "Team 0 Wins!"}}) {
        // A new recorder for each case keeps the message of one from counting for the other.
        AssertRecorder recorder;
        GameObject* leader = Leader(15);
        // Destroy is followed by a factory update so that the object is really gone, and the
        // team's leader handle stale, before the win is looked at.
        if (!c.leaderAlive) {
            leader->Destroy();
            factory_.Update();
        }
        EXPECT_EQ(GameLogic::WinText(logic_.GetCombat().GetTeam(0).leader_, 0), c.text);
        logic_.CreateMatchEvents();
        logic_.EnableMatchEvents();
        // The passes are driven by hand, without the core, so just these two steps happen between
        // the win and the checks.
        events_.Update();  // the win rule's pass
        events_.Update();  // the fade's first step
        std::vector<Text*> texts = Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->GetText(), c.text);
        EXPECT_NE(Fade(), nullptr);
        if (VANTORIN_DEVELOPMENT) {
            EXPECT_EQ(recorder.Saw("leader is gone"), !c.leaderAlive);
        }
        // Clears the texts, events and scores of this case, so that the next one again finds a
        // single text and a win of its own.
        factory_.DestroyAll();
        logic_.ClearLevelRegistries();
    }
}

TEST_F(MatchRulesTest, TeamsOneAndTwoAtTheLimitDoNothingWhileOnlyTheWinRuleIsLive) {
    logic_.CreateMatchEvents();
    logic_.EnableMatchEvents();
    // Both scores are above the limit of 15 that ends the match for team 0, yet neither a text nor
    // a change of state may follow.
    logic_.GetCombat().GetTeam(1).score_ = 20;
    logic_.GetCombat().GetTeam(2).score_ = 20;
    Run(10, nullptr);
    EXPECT_EQ(level_.frees_, 0);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(MatchRulesTest, ClearLevelRegistriesLeavesNoRuleNoPopupAndEmptyTeamsButKeepsLeaders) {
    AssertRecorder recorder;
    struct Case {
        int kills;  // 15: the win sequence is running when the level goes
    };
    // With 3 kills only the rules are there to clear; with 15 the events pass below also adds the
    // announcement, the fade and its timers.
    for (const Case& c : {Case{3}, Case{15}}) {
        logic_.CreateMatchEvents();
        logic_.EnableMatchEvents();
        GameObject* leader = Leader(c.kills);
        // Taken now because the leader object is destroyed before the last check, which compares
        // ids only.
        const uint32_t leaderId = leader->GetId();
        logic_.GetCombat().GetTeam(1).score_ = 4;
        logic_.GetCombat().GetTeam(2).deaths_ = 7;
        for (int i = 0; i < 3; ++i)
            logic_.AddPopup(new AnimatedPopup("Objects/Notice.kvd", Vector3()));
        // It lives on the stack of this round, so the registry has to drop it before the round
        // ends.
        Player stray;  // registered by hand: no object to take it away
        logic_.AddPlayer(&stray);
        events_.Update();

        // As a level's Free: the objects go first.
        factory_.DestroyAll();
        logic_.ClearLevelRegistries();

        EXPECT_TRUE(logic_.GetMatchEvents().empty());
        EXPECT_EQ(events_.GetEventCount(), 0u) << "rules, fade and timers gone: " << c.kills;
        EXPECT_TRUE(logic_.GetPopups().empty());
        EXPECT_TRUE(logic_.GetCombat().GetPlayers().empty());
        EXPECT_TRUE(logic_.GetCombat().GetCompetitors().Empty());
        for (int t = 0; t < CombatRegistry::kTeamCount; ++t) {
            EXPECT_EQ(logic_.GetCombat().GetTeam(t).score_, 0) << t;
            EXPECT_EQ(logic_.GetCombat().GetTeam(t).deaths_, 0) << t;
            EXPECT_TRUE(logic_.GetCombat().GetTeam(t).members_.empty()) << t;
        }
        // The score is reset but the handle is not, so it still carries the id of the destroyed
        // leader.
        EXPECT_EQ(logic_.GetCombat().GetTeam(0).leader_.GetId(), leaderId);
    }
    // One recorder spans both rounds, so clearing must raise no assertion in either.
    EXPECT_EQ(recorder.Count(), 0u);
}

}  // namespace
}  // namespace Vantorin
