/*
 * Lists the players and competitors of a match without owning them, and gives other combat code
 * the current registry, the first player and the teams. A competitor sits in two places, the
 * linked list and its team's vector, so adding and removing must deal with both. The first player
 * is the earliest one still registered, and it decides whose controller and HUD are used.
 */
#include "combat/CombatRegistry.h"

#include <algorithm>

#include "combat/Player.h"
#include "combat/PlayerHud.h"
#include "core/Assert.h"
#include "rendering/Model.h"

namespace Vantorin {

namespace {

CombatRegistry* currentCombat = nullptr;

}  // namespace

CombatRegistry::~CombatRegistry() {
    competitors_.Clear();
    // A registry that is not current must leave the pointer alone, or destroying a second one
    // would cut off the one in use.
    if (currentCombat == this) currentCombat = nullptr;
}

CombatRegistry* CombatRegistry::Current() {
    return currentCombat;
}

void CombatRegistry::SetCurrent(CombatRegistry* registry) {
    currentCombat = registry;
}

void CombatRegistry::AddPlayer(Player* player) {
    players_.push_back(player);
}

void CombatRegistry::RemovePlayer(Player* player) {
    auto found = std::find(players_.begin(), players_.end(), player);
    VANTORIN_FAIL_RETURN(found == players_.end(),
                         "Player \"%s\" not found when trying to remove it from list.",
                         player ? player->GetDataFile().c_str() : "");
    // The later entries move down, so when the first player leaves, the next one registered takes
    // its place.
    players_.erase(found);
}

Controller* CombatRegistry::GetFirstPlayerController() const {
    Player* player = GetFirstPlayer();
    return player != nullptr ? player->GetController() : nullptr;
}

void CombatRegistry::AddCompetitor(Competitor* competitor) {
    // Linking comes before the range check, so a competitor with team 5 is still in GetCompetitors
    // but in no team's members.
    competitors_.PushBack(competitor);
    VANTORIN_FAIL_RETURN(competitor->team_ < 0 || competitor->team_ >= kTeamCount,
                         "Competitor \"%s\" has team %d; teams are 0 to 2.",
                         competitor->GetDataFile().c_str(), competitor->team_);
    teams_[competitor->team_].members_.push_back(competitor);
}

void CombatRegistry::RemoveCompetitor(Competitor* competitor) {
    if (competitor->GetList() == &competitors_) competitors_.Remove(competitor);
    // A competitor with a team number out of range never joined a team.
    if (competitor->team_ < 0 || competitor->team_ >= kTeamCount) return;
    // The team number is read now, not remembered from joining, so the search succeeds only while
    // team_ is the number it joined with.
    std::vector<Competitor*>& members = teams_[competitor->team_].members_;
    auto found = std::find(members.begin(), members.end(), competitor);
    VANTORIN_FAIL_RETURN(found == members.end(),
                         "Competitor \"%s\" not found in its own team list.",
                         competitor->GetDataFile().c_str());
    members.erase(found);
}

Team& CombatRegistry::GetTeam(int index) {
    if (VANTORIN_FAILED(index < 0 || index >= kTeamCount,
                        "Team %d does not exist; teams are 0 to 2.", index)) {
        spareTeam_ = Team();
        return spareTeam_;
    }
    return teams_[index];
}

void CombatRegistry::AddToPlayerHud(Handle<GameObject> object) {
    Player* player = GetFirstPlayer();
    VANTORIN_FAIL_RETURN(player == nullptr, "No player to hand object %u to.", object.GetId());
    GameObject* owner = player->GetOwner();
    PlayerHud* hud = owner ? owner->GetComponent<PlayerHud>() : nullptr;
    VANTORIN_FAIL_RETURN(hud == nullptr, "The first player has no PlayerHud to hand object %u to.",
                         object.GetId());
    hud->AddItem(object);
    GameObject* target = object.Get();
    VANTORIN_FAIL_RETURN(target == nullptr, "Cannot dereference handle, invalid data.");
    // The size is scaled in place: handing the same object over twice leaves its model at a
    // quarter of its size.
    if (Model* model = target->GetComponent<Model>()) model->size_ *= 0.5f;
}

void CombatRegistry::ClearLevel() {
    competitors_.Clear();
    players_.clear();
    for (Team& team : teams_) {
        team.score_ = 0;
        team.deaths_ = 0;
        team.members_.clear();
    }
}

}  // namespace Vantorin
