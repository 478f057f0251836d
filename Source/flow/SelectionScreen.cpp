/*
 * Runs a timed demonstration over objects found in a loaded level. Initialize resets the clocks
 * and gathers handles to the cursor and the targets. Each Step then advances both clocks by the
 * frame time, selects target 0 once, damages the other targets and refills the slots of destroyed
 * ones. Objects are held through handles because one may be gone by the next step.
 */
#include "flow/SelectionScreen.h"

#include "combat/Followable.h"
#include "combat/Health.h"
#include "combat/Selector.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"

namespace Vantorin {

namespace {

// The script's timing: the first selection, then a hit a second.
constexpr float kSelectAfter = 0.5f;
constexpr float kHitInterval = 1.0f;
constexpr const char* kTargetFile = "Objects/TargetCrate.kvd";

}  // namespace

void SelectionScreen::Initialize() {
    time_ = 0.0f;
    nextHit_ = kHitInterval;
    selected_ = false;
    targets_.clear();
    cursor_ = Handle<GameObject>();
    if (!Factory::Exists()) return;
    LoadLevelFile();
    for (const Factory::ObjectPair& pair : Factory::Instance()->GetObjects()) {
        GameObject* object = pair.second;
        if (object->GetComponent<Selector>() != nullptr) cursor_ = object->GetHandle();
        if (object->GetComponent<Followable>() != nullptr) targets_.push_back(object->GetHandle());
    }
}

void SelectionScreen::Update() {
    Step(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
}

void SelectionScreen::Step(float frameTime) {
    time_ += frameTime;
    GameObject* cursor = cursor_.Get();
    Selector* selector = cursor != nullptr ? cursor->GetComponent<Selector>() : nullptr;
    // Target 0 is only selected: both loops below start at 1, so the script neither hits nor
    // replaces it.
    if (!selected_ && time_ >= kSelectAfter && selector != nullptr && !targets_.empty()) {
        selector->Select(targets_[0]);
        selected_ = true;
    }

    nextHit_ -= frameTime;
    if (nextHit_ <= 0.0f) {
        // Adding the interval keeps the overshoot: at -0.02 the next hit is due in 0.98 s, so the
        // rhythm does not drift. One step deals at most one hit, however long the frame.
        nextHit_ += kHitInterval;
        for (size_t i = 1; i < targets_.size(); ++i)
            if (GameObject* target = targets_[i].Get())
                if (Health* health = target->GetComponent<Health>()) health->TakeDamage(1);
    }

    // A destroyed crate comes back at a random spawn point.
    if (!Factory::Exists() || !GameLogic::Exists()) return;
    for (size_t i = 1; i < targets_.size(); ++i) {
        if (targets_[i].IsValid()) continue;
        GameObject* spawn =
            GameLogic::Instance()->GetWorld().GetSpawnPoints().GetRandomSpawnPoint(0).Get();
        Transform* at = spawn != nullptr ? spawn->GetComponent<Transform>() : nullptr;
        if (at == nullptr) continue;
        // Made only once a place for it is known. Each `continue` in this loop leaves the slot as
        // it was, so a target that could not be replaced is tried again next step.
        Handle<GameObject> made = Factory::Instance()->CreateObject(kTargetFile);
        GameObject* target = made.Get();
        if (target == nullptr) continue;
        if (Transform* transform = target->GetComponent<Transform>())
            transform->position_ = at->position_;
        targets_[i] = made;
    }
}

void SelectionScreen::Free() {
    EndLevel();
    targets_.clear();
    cursor_ = Handle<GameObject>();
}

}  // namespace Vantorin
