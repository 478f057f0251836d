/*
 * Holds the pointer to the current registry and forwards requests through the functions in calls_,
 * testing each slot first because calling an empty std::function throws. The methods that take a
 * kind or a tutorial check it before touching an array. Their flags differ in lifetime: reading a
 * preview flag clears it, while a tutorial flag stays set. SetCurrent takes no ownership, and the
 * destructor withdraws the pointer.
 */
#include "world/EconomyRegistry.h"

namespace Vantorin {

namespace {

EconomyRegistry* currentEconomy = nullptr;

}  // namespace

EconomyRegistry::~EconomyRegistry() {
    // Another registry may have become current since, and it must stay so when this one goes.
    if (currentEconomy == this) currentEconomy = nullptr;
}

EconomyRegistry* EconomyRegistry::Current() {
    return currentEconomy;
}

void EconomyRegistry::SetCurrent(EconomyRegistry* registry) {
    currentEconomy = registry;
}

Controller* EconomyRegistry::FirstController() const {
    return calls_.firstController ? calls_.firstController() : nullptr;
}

bool EconomyRegistry::IsCursor(GameObject& object) const {
    return calls_.isCursor ? calls_.isCursor(object) : false;
}

Handle<GameObject> EconomyRegistry::Selection(GameObject& cursor) const {
    return calls_.selection ? calls_.selection(cursor) : Handle<GameObject>();
}

void EconomyRegistry::ClearSelection(GameObject& cursor) const {
    if (calls_.clearSelection) calls_.clearSelection(cursor);
}

void EconomyRegistry::AddToHud(Handle<GameObject> object) const {
    if (calls_.addToHud) calls_.addToHud(object);
}

void EconomyRegistry::RemoveFromHud(uint32_t objectId) const {
    if (calls_.removeFromHud) calls_.removeFromHud(objectId);
}

void EconomyRegistry::ShowTooltip(const std::string& text) const {
    if (calls_.showTooltip) calls_.showTooltip(text);
}

void EconomyRegistry::ShowBubble(Handle<GameObject> speaker, float width, float height,
                                 const std::string& text) const {
    if (calls_.showBubble) calls_.showBubble(speaker, width, height, text);
}

Handle<GameObject> EconomyRegistry::GetGhost(int kind) const {
    if (kind < 0 || kind >= ResourceKind::GhostCount) return Handle<GameObject>();
    // Kind 0 reads slot 1. GhostCount must stay below kLevelObjectCount, or the last kind would
    // read past the array.
    return levelObjects_[kind + 1];
}

void EconomyRegistry::MarkPreviewed(int kind) {
    if (kind >= 0 && kind < ResourceKind::GhostCount) previewed_[kind] = true;
}

bool EconomyRegistry::TakePreviewed(int kind) {
    if (kind < 0 || kind >= ResourceKind::GhostCount) return false;
    const bool previewed = previewed_[kind];
    previewed_[kind] = false;
    return previewed;
}

bool EconomyRegistry::FirstTime(Tutorial tutorial) {
    // A value out of range answers false, the same as a text already shown.
    if (tutorial < 0 || tutorial >= TutorialCount || tutorialShown_[tutorial]) return false;
    tutorialShown_[tutorial] = true;
    return true;
}

void EconomyRegistry::ClearLevel() {
    for (Handle<GameObject>& object : levelObjects_) object = Handle<GameObject>();
    startHousing_ = Handle<GameObject>();
    startIndustry_ = Handle<GameObject>();
}

}  // namespace Vantorin
