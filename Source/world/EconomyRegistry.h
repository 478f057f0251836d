#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Handle.h"
#include "core/RegistryLink.h"
#include "world/ResourceKind.h"

namespace Vantorin {

class Controller;
class GameObject;

// The economy's registry: what the resources, houses, industries and
// workers share, beside WorldRegistry. Plain data, owned by game logic (the
// current registry, which resources join at initialization and keep) or by
// a test that builds its own:
// - the level objects: slot 0 the starter planet, slot k + 1 the ghost of
//   resource kind k (the preview shown where a held resource would stand);
// - the start house and start industry the worker's tutorial bubbles speak
//   over (empty until the main level places them);
// - the count of resources on the mouse (always the number of held
//   resources that joined it: at most one is carried);
// - the side of the placement search, +1 at first and negated by every
//   applied attempt, never reset while the registry lives, so every peer
//   that applies the same placements keeps the same side;
// - which of the four tutorial texts have been shown (once each);
// - which kinds' ghosts a carried resource previewed since the level last
//   looked (the level shows only those).
//
// The economy sits below the layers that own the players, the cursor and
// the screens, so it reaches them through Calls, filled by those layers
// (game logic from its combat registry, the main level and the Economy
// screen for the tooltip and bubble, a test with its own). An empty slot
// does nothing and answers null or false.
class EconomyRegistry {
public:
    struct Calls {
        // The first registered player's controller (GameControl::Select,
        // GameControl::Release), or null: without a player, or while the
        // match is paused, so nothing of the economy takes a control then.
        std::function<Controller*()> firstController;
        // Whether the object is the cursor (carries a Selector).
        std::function<bool(GameObject& object)> isCursor;
        // The object the cursor has selected (an empty handle for none, or
        // for an object that is no cursor) / clears its selection.
        std::function<Handle<GameObject>(GameObject& cursor)> selection;
        std::function<void(GameObject& cursor)> clearSelection;
        // Appends the object to the first player's HUD queue (halving its
        // model's size) / takes it out again.
        std::function<void(Handle<GameObject> object)> addToHud;
        std::function<void(uint32_t objectId)> removeFromHud;
        // Shows the tooltip under the cursor with the text, at full alpha,
        // for this frame (it fades unless shown again).
        std::function<void(const std::string& text)> showTooltip;
        // The speech bubble beside the speaker, of the size, with the text.
        std::function<void(Handle<GameObject> speaker, float width, float height,
                           const std::string& text)>
            showBubble;
    };

    // The tutorial texts, each shown once.
    enum Tutorial {
        ArrivedAtIndustry = 0,
        Produced = 1,
        LeftHouse = 2,
        ArrivedAtHouse = 3,
        TutorialCount = 4
    };

    static constexpr int kLevelObjectCount = 10;

    EconomyRegistry() = default;
    // Stops being the current registry if it is; members that outlive it
    // keep none.
    ~EconomyRegistry();
    EconomyRegistry(const EconomyRegistry&) = delete;
    EconomyRegistry& operator=(const EconomyRegistry&) = delete;

    // The registry resources join, or null.
    static EconomyRegistry* Current();
    static void SetCurrent(EconomyRegistry* registry);

    Calls& GetCalls() { return calls_; }
    // The calls through their slots; an empty slot does nothing.
    Controller* FirstController() const;
    bool IsCursor(GameObject& object) const;
    Handle<GameObject> Selection(GameObject& cursor) const;
    void ClearSelection(GameObject& cursor) const;
    void AddToHud(Handle<GameObject> object) const;
    void RemoveFromHud(uint32_t objectId) const;
    void ShowTooltip(const std::string& text) const;
    void ShowBubble(Handle<GameObject> speaker, float width, float height,
                    const std::string& text) const;

    // Slot 0 the starter planet, slot k + 1 the ghost of kind k.
    Handle<GameObject> levelObjects_[kLevelObjectCount];
    Handle<GameObject>& StarterPlanet() { return levelObjects_[0]; }
    // The ghost of the kind; an empty handle for a kind without one.
    Handle<GameObject> GetGhost(int kind) const;

    Handle<GameObject> startHousing_;
    Handle<GameObject> startIndustry_;

    int GetResourcesOnMouse() const { return resourcesOnMouse_; }
    // A resource taken onto the mouse (+1) or off it (-1).
    void CountOnMouse(int change) { resourcesOnMouse_ += change; }

    // The side the next placement attempt starts from.
    int& PlacementSide() { return placementSide_; }

    // True the first time it is asked for the text, false after.
    bool FirstTime(Tutorial tutorial);

    // A carried resource showed the ghost of its kind on a planet.
    void MarkPreviewed(int kind);
    // Whether the ghost of the kind was previewed since the last time it
    // was asked; asking forgets it.
    bool TakePreviewed(int kind);

    // What a level leaves behind: the level objects and start buildings.
    // The count on the mouse follows the resources themselves; the side and
    // the tutorials shown stay.
    void ClearLevel();

private:
    friend class RegistryLink<EconomyRegistry>;

    Calls calls_;
    int resourcesOnMouse_ = 0;
    int placementSide_ = 1;
    bool tutorialShown_[TutorialCount] = {};
    bool previewed_[ResourceKind::GhostCount] = {};
    // The links of the resources that joined.
    RegistryLink<EconomyRegistry>::Members members_;
};

}  // namespace Vantorin
