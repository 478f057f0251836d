/*
 * Checks how a team picks its leader and score from its competitors' kills, and what a lookup with
 * a bad team number hands back. The fixture writes the fighter's data files first, so that the
 * factory can build fighters from them. Each test plants marker values in a team, then looks for
 * which of them survived.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AssertRecorder.h"
#include "combat/Competitor.h"
#include "combat/Team.h"
#include "core/EngineHarness.h"
#include "core/GameObject.h"
#include "flow/GameLogic.h"

namespace Vantorin {
namespace {

class TeamTest : public ::testing::Test, protected EngineHarness {
protected:
    TeamTest() {
        folder_.Write("Objects/Fighter.kvd", "Competitor Plain.kvd\n");
        folder_.Write("Components/Competitors/Plain.kvd", "1 2 3 4 5 6\n");
    }
    // Runs before logic_ is destroyed, so the fighters go while it still exists.
    ~TeamTest() override { factory_.DestroyAll(); }

    // Registered competitors of team `team` with these kill counts.
    std::vector<GameObject*> Fighters(int team, const std::vector<int>& kills) {
        std::vector<GameObject*> objects;
        for (int k : kills) {
            GameObject* object = factory_.CreateObject("Objects/Fighter.kvd", false).Get();
            Competitor* competitor = object->GetComponent<Competitor>();
            competitor->team_ = team;
            competitor->kills_ = k;
            object->Initialize();
            objects.push_back(object);
        }
        return objects;
    }

    GameLogic logic_;
};

TEST_F(TeamTest, TheLeaderHasTheMostKillsAndOnlyTeamZeroScores) {
    struct Case {
        int team;
        std::vector<int> kills;
        int leader;  // index into the fighters; -1: the leader set before stays
        int score;
    };
    // With kills 3, 5, 5 the tie goes to the earlier fighter, index 1. With 0, 0 nobody leads, yet
    // team 0's score still drops from 9 to 0.
    const Case cases[] = {
        {0, {3, 5, 5}, 1, 5}, {0, {0, 0}, -1, 0},   {0, {}, -1, 0},
        {0, {0, 2}, 1, 2},    {1, {3, 5, 5}, 1, 0}, {2, {4}, 0, 0},
    };
    for (const Case& c : cases) {
        logic_.ClearLevelRegistries();
        Team& team = logic_.GetCombat().GetTeam(c.team);
        // No case scores 9, so a 9 left afterwards means the score was not written.
        team.score_ = 9;
        team.leader_ = Handle<GameObject>(12345, nullptr);
        std::vector<GameObject*> fighters = Fighters(c.team, c.kills);
        team.UpdateLeader(c.team);
        // The fighters are indexed only for a leader of 0 or more, so the empty list is never
        // read.
        const uint32_t expected = c.leader < 0 ? 12345u : fighters[c.leader]->GetId();
        EXPECT_EQ(team.leader_.GetId(), expected) << c.team << " " << c.kills.size();
        EXPECT_EQ(team.leader_.Get(), c.leader < 0 ? nullptr : fighters[c.leader]);
        EXPECT_EQ(team.score_, c.team == 0 ? c.score : 9) << c.team;
        factory_.DestroyAll();
    }
}

// A team number outside 0 to 2 is reported and reaches a spare team, never
// memory beside the three.
TEST_F(TeamTest, ATeamNumberOutOfRangeIsReportedAndChangesNoTeam) {
    for (int index : {-1, 3, 1000}) {
        AssertRecorder recorder;
        Team& spare = logic_.GetCombat().GetTeam(index);
        if (VANTORIN_DEVELOPMENT) {
            EXPECT_TRUE(recorder.Saw("does not exist; teams are 0 to 2.")) << index;
        }
        // The 9 written for index -1 must be gone when 3 is looked up.
        EXPECT_EQ(spare.score_, 0);
        spare.score_ = 9;
        for (int team = 0; team < CombatRegistry::kTeamCount; ++team)
            EXPECT_EQ(logic_.GetCombat().GetTeam(team).score_, 0) << team;
    }
}

}  // namespace
}  // namespace Vantorin
