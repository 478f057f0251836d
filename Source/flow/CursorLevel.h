#pragma once

#include <string>

#include "core/CachedComponent.h"
#include "core/Handle.h"
#include "core/Vector3.h"
#include "flow/BaseLevel.h"

namespace Vantorin {

class Body;
class EconomyRegistry;
class GameObject;
class Sprite;
class Text;
class Transform;

// The base of the levels played with the mouse over the economy (the main
// level, the Economy screen): what the cursor shows and holds, made and
// stepped the same way in each, so a change to it reaches both.
// - The pointer: the screen-space cursor sprite ("Objects/Mouse.kvd"),
//   drawn last over everything as Graphics' overlay, and the body that
//   follows the mouse on the game plane ("Objects/PauseMenuMouseSelector.kvd"),
//   which the resources take for the cursor.
// - The tooltip next to the pointer with its backdrop: the economy's call
//   shows it at full alpha for one frame; it fades 0.1 a frame.
// - The speech bubble over a speaker for 3 s: game time stands still while
//   it shows, a key or button going down ends it (and what the announcer
//   still had to say), and the time multiplier from before it comes back.
//   A text without colour markup of its own is written in black, to be read
//   on the white bubble.
// - The economy's ghosts (Industry, Housing, Turret), out of sight and
//   pulsing green; each shows only in a frame in which a carried resource
//   previewed its place on a planet, so none stays behind once the cursor
//   has left the planet or the resource is placed.
//
// The fields keep the main level's names: the pause menu and the developer
// tools reach them there.
class CursorLevel : public BaseLevel {
public:
    using BaseLevel::BaseLevel;

    // The tooltip next to the cursor with the text, at full alpha for this
    // frame (it fades unless shown again).
    void ShowTooltip(const std::string& text);
    // The speech bubble beside the speaker for 3 s with the text (`width`
    // by `height`): game time stands still while it shows. A second bubble
    // while one shows replaces it and keeps the time multiplier from before
    // the first.
    void ShowSpeechBubble(Handle<GameObject> speaker, float width, float height,
                          const std::string& text);
    // Once a frame: the bubble shown (following its speaker, fading in,
    // time stopped; a key or button ends it) or hidden (fading out, the
    // multiplier given back).
    void UpdateSpeechBubble();

    // The body that follows the mouse on the game plane, the mouse point
    // seen last, the screen-space cursor and the tooltip next to it.
    Handle<GameObject> mouseSelector_;
    Vector3 lastMouseWorld_;
    Handle<GameObject> mouseCursor_;
    Handle<GameObject> mouseText_;
    Handle<GameObject> mouseTextBackground_;
    Handle<GameObject> speechBubble_;
    Handle<GameObject> speechBubbleText_;
    Handle<GameObject> speaker_;
    float bubbleTime_ = 0.0f;
    // The core's multiplier to give back after a bubble, and whether a
    // bubble holds it at 0 now.
    float savedTimeMultiplier_ = 1.0f;
    bool bubbleHoldsTime_ = false;

    // The Body that follows the mouse and the cursor's Transform; null
    // without them.
    Body* SelectorBody();
    Transform* CursorTransform();

protected:
    // The bubble and its text, clear; the text in the world.
    void MakeSpeechBubble();
    // The body that follows the mouse, which resources take for the cursor.
    void MakeMouseSelector();
    // The cursor (drawn only as the overlay), the tooltip and its backdrop,
    // empty and clear.
    void MakePointer();
    // The ghosts that are missing, out of sight; a ghost cannot be hurt.
    static void MakeGhosts(EconomyRegistry& economy);
    // The economy's tooltip and bubble calls come here.
    void TakeEconomyCalls(EconomyRegistry& economy);

    // Once a frame: the ghosts pulse; each is hidden unless a carried
    // resource previewed its kind since the last step (the collisions that
    // preview come before the level's step in a frame).
    static void StepGhosts(EconomyRegistry& economy);
    // Once a frame: the pointer follows a mouse that moved, the tooltip
    // fades, the cursor's colours turn.
    void StepCursor();

    // After the level's objects went: the economy's calls and the overlay
    // are taken back, and a time multiplier a bubble holds is given back.
    void LeaveCursor(EconomyRegistry* economy);

    // While a bubble shows, once a frame, with the speaker's position. The
    // main level brings its player and camera there; by default nothing.
    virtual void FaceSpeaker(const Vector3&) {}

private:
    // The parts of the pointer, the tooltip, the bubble and the speaker,
    // which every frame reads, kept through the handles above.
    CachedComponent<Body> selectorBody_;
    CachedComponent<Transform> cursorTransform_;
    CachedComponent<Sprite> cursorSprite_;
    CachedComponent<Text> tooltipText_;
    CachedComponent<Transform> tooltipTransform_;
    CachedComponent<Sprite> backdropSprite_;
    CachedComponent<Transform> backdropTransform_;
    CachedComponent<Sprite> bubbleSprite_;
    CachedComponent<Transform> bubbleTransform_;
    CachedComponent<Text> bubbleText_;
    CachedComponent<Transform> bubbleTextTransform_;
    CachedComponent<Transform> speakerTransform_;
};

}  // namespace Vantorin
