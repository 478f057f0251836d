/*
 * Runs a level's pointer, tooltip, speech bubble and economy ghosts. The Make methods create the
 * objects and keep handles to them, TakeEconomyCalls routes the economy's tooltip and bubble
 * requests here, and the Step and Update methods move, fade and pulse what was made. A Show method
 * only sets content and opacity; the stepping does the rest over the following frames. The bubble
 * also stops game time through the core's multiplier, so LeaveCursor must run before this object
 * goes, to give time back and unhook what points here.
 */
#include "flow/CursorLevel.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/Connector.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/MainMenu.h"
#include "input/Input.h"
#include "physics/Body.h"
#include "rendering/Graphics.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "world/AnnouncerList.h"
#include "world/EconomyRegistry.h"

namespace Vantorin {

namespace {

// Gives an empty handle without a factory. A caller that passes false for `initialize` must call
// Initialize itself, as MakeGhosts does.
Handle<GameObject> Make(const char* file, bool initialize = true) {
    return Factory::Exists() ? Factory::Instance()->CreateObject(file, initialize)
                             : Handle<GameObject>();
}

// The economy's ghosts: (slot, file, x offset). A kind whose file the game
// does not have yet has no ghost.
struct TypeObject {
    // Index into the economy's levelObjects_, which StepGhosts walks from 1.
    int slot;
    const char* file;
    // Added to the x that the data file gives; it is not a position by itself.
    float offset;
};
const TypeObject kTypeObjects[] = {{1, "Objects/Industry.kvd", 1000.0f},
                                   {2, "Objects/Housing.kvd", 1100.0f},
                                   {4, "Objects/Turret.kvd", 1200.0f}};

// A ghost's look: its own model first, then those of the objects its
// Connector owns (a turret's gun), which are seen with it. Empty when the
// ghost has no model.
std::vector<Model*> GhostModels(GameObject* ghost) {
    std::vector<Model*> models;
    Model* own = ghost != nullptr ? ghost->GetComponent<Model>() : nullptr;
    if (own == nullptr) return models;
    models.push_back(own);
    // Parts without a model are left out, so the result can be shorter than the Connector's list.
    if (const Connector* connector = ghost->GetComponent<Connector>())
        for (const Connector::Connection& part : connector->GetOwned())
            if (Model* model = ComponentOf<Model>(part.object_)) models.push_back(model);
    return models;
}

// At 0.016 a step this lasts 188 steps, a little over three seconds at 60 frames a second.
constexpr float kBubbleSeconds = 3.0f;
// The bubble counts down by a fixed step a frame: game time stands still.
constexpr float kBubbleStep = 0.016f;
// Opacity lost per step: a tooltip at 1 is clear after about ten steps without a new request.
constexpr float kTooltipFade = 0.1f;

// The bubble is white: a text without markup of its own is written in
// black, as the announcer writes on its bubble.
std::string OnBubble(const std::string& text) {
    // A leading bar marks text that brings its own markup. "Hi" becomes "|0.0,0.0,0.0,1.0|Hi",
    // while empty text stays empty.
    if (text.empty() || text[0] == '|') return text;
    return "|0.0,0.0,0.0,1.0|" + text;
}

}  // namespace

Body* CursorLevel::SelectorBody() {
    return selectorBody_.Of(mouseSelector_);
}

Transform* CursorLevel::CursorTransform() {
    return cursorTransform_.Of(mouseCursor_);
}

// Both objects start fully transparent with no speaker and no time left, so nothing shows until
// ShowSpeechBubble is called.
void CursorLevel::MakeSpeechBubble() {
    bubbleTime_ = 0.0f;
    speaker_ = Handle<GameObject>();
    // Needed before the first bubble too, since UpdateSpeechBubble gives this value back whenever
    // no bubble is up and the multiplier is 0.
    if (Core::Exists()) savedTimeMultiplier_ = Core::Instance()->GetFrameTimeMultiplier();
    speechBubble_ = Make("Objects/SpeechBubble.kvd");
    if (Transform* transform = bubbleTransform_.Of(speechBubble_)) transform->position_.z = -100.0f;
    speechBubbleText_ = Make("Objects/SpeechBubbleText.kvd");
    if (Sprite* sprite = bubbleSprite_.Of(speechBubble_)) sprite->color_.w = 0.0f;
    if (Text* text = bubbleText_.Of(speechBubbleText_)) {
        text->color_.w = 0.0f;
        text->worldSpace_ = true;
    }
}

void CursorLevel::MakeMouseSelector() {
    mouseSelector_ = Make("Objects/PauseMenuMouseSelector.kvd");
    // No point yet: the first step places the pointer wherever the mouse is
    // (a mouse at the origin left it there, 7 and 12 off its place, until
    // the mouse moved).
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to every number, itself included, so StepCursor's test for a moved pointer
    // succeeds the first time it runs with input.
    lastMouseWorld_ = Vector3(kNone, kNone, kNone);
}

void CursorLevel::MakePointer() {
    // The cursor, drawn last, over everything, and only there.
    mouseCursor_ = Make("Objects/Mouse.kvd");
    if (Graphics::Exists()) {
        Graphics& graphics = *Graphics::Instance();
        // Graphics gets the address of the member, not a copy of the handle, so LeaveCursor has to
        // clear it while this object still exists.
        graphics.overlay_ = &mouseCursor_;
        // Taken out of the ordinary sprites, or the cursor would be drawn with them as well.
        if (Sprite* sprite = cursorSprite_.Of(mouseCursor_)) graphics.RemoveSprite(sprite);
    }
    mouseText_ = Make("Objects/MouseText.kvd");
    mouseTextBackground_ = Make("Objects/WhiteBackground.kvd");
    if (Text* text = tooltipText_.Of(mouseText_)) {
        text->spacing_ = -0.4f;
        text->SetText("", false);
    }
    if (Sprite* sprite = backdropSprite_.Of(mouseTextBackground_)) {
        sprite->color_.w = 0.0f;
        sprite->textureName_ = "blacktex";
    }
}

void CursorLevel::MakeGhosts(EconomyRegistry& economy) {
    for (const TypeObject& type : kTypeObjects) {
        Handle<GameObject>& slot = economy.levelObjects_[type.slot];
        // A slot that already holds a live object is kept, so a repeated call makes no second
        // ghost.
        if (slot.IsValid() || !std::filesystem::exists(type.file)) continue;
        // Initialization waits until the offset is added, so whatever it reads from the Transform
        // is the final place.
        slot = Make(type.file, false);
        GameObject* object = slot.Get();
        if (object == nullptr) continue;
        if (Transform* transform = object->GetComponent<Transform>())
            transform->position_.x += type.offset;
        object->Initialize();
        for (Model* model : GhostModels(object)) {
            model->textureName_ = "greentex";
            model->visible_ = false;
        }
        // RemoveComponent hands the component over, so it has to be deleted here.
        delete object->RemoveComponent("Health");
    }
}

// Both callbacks capture this object, so they must not outlive it; LeaveCursor resets them.
void CursorLevel::TakeEconomyCalls(EconomyRegistry& economy) {
    EconomyRegistry::Calls& calls = economy.GetCalls();
    calls.showTooltip = [this](const std::string& text) { ShowTooltip(text); };
    calls.showBubble = [this](Handle<GameObject> speaker, float width, float height,
                              const std::string& text) {
        ShowSpeechBubble(speaker, width, height, text);
    };
}

void CursorLevel::StepGhosts(EconomyRegistry& economy) {
    const bool nothingHeld = economy.GetResourcesOnMouse() == 0;
    for (int slot = 1; slot < EconomyRegistry::kLevelObjectCount; ++slot) {
        // Read before the check for an empty slot, so each kind's preview is taken on every step,
        // ghost or not. Slots count from 1 and previews from 0: slot 4 reads preview 3.
        const bool previewed = economy.TakePreviewed(slot - 1);
        const std::vector<Model*> models = GhostModels(economy.levelObjects_[slot].Get());
        if (models.empty()) continue;
        Model* model = models.front();
        // This only hides. The ghost stays visible just while something is held on the mouse and
        // its kind was previewed.
        if (nothingHeld || !previewed) model->visible_ = false;
        Oscillate(&model->colour_[1], 0.75f, 2.0f, 1.5f, 0.0f, 0.0f);
        // The colour was changed through a raw pointer, so the model has to be told afterwards.
        model->ColourWritten();
        // Its parts (a turret's gun) show, hide and pulse with it.
        for (size_t part = 1; part < models.size(); ++part) {
            models[part]->visible_ = model->visible_;
            // Copying the colour, instead of oscillating each part by itself, keeps the parts in
            // phase with the main model.
            std::copy(model->colour_, model->colour_ + 4, models[part]->colour_);
            models[part]->ColourWritten();
        }
    }
}

// Positions change only when the world point under the mouse does; the tooltip's fade and the
// colours advance on every call, with or without input.
void CursorLevel::StepCursor() {
    Text* text = tooltipText_.Of(mouseText_);
    Sprite* backdrop = backdropSprite_.Of(mouseTextBackground_);
    if (Input::Exists()) {
        const Input& input = *Input::Instance();
        const Vector3 point = input.GetMousePoint();
        if (point.x != lastMouseWorld_.x || point.y != lastMouseWorld_.y ||
            point.z != lastMouseWorld_.z) {
            // The selector sits beside the point: a mouse at (100, 50) puts the body at (107, 38).
            if (Body* body = selectorBody_.Of(mouseSelector_))
                body->SetPosition(Vector3(point.x + 7.0f, point.y - 12.0f, point.z));
            lastMouseWorld_ = point;
            if (Graphics::Exists()) {
                const PresentParameters& buffer = Graphics::Instance()->presentParams_;
                // The drawn cursor is placed from window pixels and the back buffer's size,
                // whereas the selector above uses the world point.
                const Vector3 at = MainMenu::CursorPosition(input.GetMouseX(), input.GetMouseY(),
                                                            float(buffer.backBufferWidth),
                                                            float(buffer.backBufferHeight));
                if (Transform* transform = cursorTransform_.Of(mouseCursor_))
                    transform->position_ = at;
                const Vector3 beside(at.x + 0.06f, at.y - 0.07f, 0.0f);
                if (Transform* transform = tooltipTransform_.Of(mouseText_))
                    transform->position_ = beside;
                if (Transform* transform = backdropTransform_.Of(mouseTextBackground_))
                    transform->position_ = beside;
            }
            if (text != nullptr) text->worldSpace_ = false;
            if (backdrop != nullptr) {
                // The width follows the number of letters plus a margin: ten letters give about
                // 0.232.
                backdrop->screenSpace_ = true;
                if (text != nullptr)
                    backdrop->size_.x = float(text->GetLetters().size()) * 0.022222222f + 0.01f;
            }
        }
    }
    // The tooltip fades unless the resource under the mouse shows it again;
    // it stops at clear.
    if (text != nullptr) text->color_.w = std::max(0.0f, text->color_.w - kTooltipFade);
    if (backdrop != nullptr) backdrop->color_.w = std::max(0.0f, backdrop->color_.w - kTooltipFade);
    // The cursor's colour and the tooltip's green.
    if (Sprite* sprite = cursorSprite_.Of(mouseCursor_)) {
        Oscillate(&sprite->color_.x, 0.5f, 0.75f, 1.0f, 0.0f, 0.0f);
        Oscillate(&sprite->color_.y, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f);
        Oscillate(&sprite->color_.z, 0.75f, 0.0f, 1.0f, 0.0f, 0.0f);
    }
    if (text != nullptr) Oscillate(&text->color_.y, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
}

// Each call restores full opacity and StepCursor takes some off again, so a caller keeps the
// tooltip up by repeating the request every frame.
void CursorLevel::ShowTooltip(const std::string& words) {
    if (Text* text = tooltipText_.Of(mouseText_)) {
        text->SetText(words, false);
        text->color_.w = 1.0f;
    }
    if (Sprite* backdrop = backdropSprite_.Of(mouseTextBackground_)) backdrop->color_.w = 1.0f;
}

// Starts a bubble or replaces the current one. The countdown begins anew and the opacity returns
// to 0, so UpdateSpeechBubble fades the new words in.
void CursorLevel::ShowSpeechBubble(Handle<GameObject> speaker, float width, float height,
                                   const std::string& words) {
    speaker_ = speaker;
    if (Text* text = bubbleText_.Of(speechBubbleText_)) {
        text->SetText(OnBubble(words), false);
        text->size_ = 7.0f;
    }
    bubbleTime_ = kBubbleSeconds;
    // While a bubble holds the multiplier at 0, the one to give back is
    // the one from before it.
    if (!bubbleHoldsTime_ && Core::Exists())
        savedTimeMultiplier_ = Core::Instance()->GetFrameTimeMultiplier();
    if (Sprite* sprite = bubbleSprite_.Of(speechBubble_)) {
        sprite->size_ = Vector2(width, height);
        sprite->color_.w = 0.0f;
    }
    if (Text* text = bubbleText_.Of(speechBubbleText_)) text->color_.w = 0.0f;
}

// Works in two phases. While the speaker exists and time is left, the bubble follows the speaker,
// fades in and holds game time at 0; otherwise it fades out and time is given back. A speaker
// destroyed mid-bubble gives a null handle, which ends the first phase at once.
void CursorLevel::UpdateSpeechBubble() {
    Sprite* sprite = bubbleSprite_.Of(speechBubble_);
    Text* text = bubbleText_.Of(speechBubbleText_);
    Core* core = Core::Exists() ? Core::Instance() : nullptr;
    GameObject* speaker = speaker_.Get();
    if (speaker != nullptr && bubbleTime_ > 0.0f) {
        // A key or button going down ends it, and what the announcer still
        // had to say.
        if (Input::Exists() && Input::Instance()->GetAnyPress() > 0.0f) {
            // This call still finishes as a showing one: the countdown below takes the time to
            // -0.016, and the next call starts the fade-out.
            bubbleTime_ = 0.0f;
            if (AnnouncerList* announcer = AnnouncerList::GetInstance())
                announcer->GetQueue().clear();
        }
        const Transform* speakerTransform = speakerTransform_.Of(*speaker);
        // A speaker without a Transform is treated as standing at the origin.
        const Vector3 at = speakerTransform != nullptr ? speakerTransform->position_ : Vector3();
        FaceSpeaker(at);
        // A fixed step, since game time is stopped: clear to opaque takes about ten calls.
        if (sprite != nullptr) sprite->color_.w = std::clamp(sprite->color_.w + 0.1f, 0.0f, 1.0f);
        if (text != nullptr) text->color_.w = std::clamp(text->color_.w + 0.1f, 0.0f, 1.0f);
        if (core != nullptr) {
            // Set again on each step, so a change made elsewhere does not set time running under
            // an open bubble.
            core->SetFrameTimeMultiplier(0.0f);
            bubbleHoldsTime_ = true;
        }
        bubbleTime_ -= kBubbleStep;
        // A speaker at (10, 20) gets the bubble at (35, 45, 25) and its text at (35, 48, 25).
        const Vector3 bubble(at.x + 25.0f, at.y + 25.0f, 25.0f);
        if (Transform* transform = bubbleTransform_.Of(speechBubble_))
            transform->position_ = bubble;
        if (Transform* transform = bubbleTextTransform_.Of(speechBubbleText_))
            transform->position_ = Vector3(bubble.x, bubble.y + 3.0f, bubble.z);
        return;
    }
    if (sprite != nullptr) DecreaseTowards(&sprite->color_.w, 0.0f, 1.0f);
    if (text != nullptr) DecreaseTowards(&text->color_.w, 0.0f, 1.0f);
    // With the speaker dropped, later calls keep to this phase until ShowSpeechBubble names a new
    // one.
    speaker_ = Handle<GameObject>();
    // Only a multiplier still at 0 is replaced; another value set in the meantime stands.
    if (core != nullptr && core->GetFrameTimeMultiplier() == 0.0f)
        core->SetFrameTimeMultiplier(savedTimeMultiplier_);
    bubbleHoldsTime_ = false;
}

// Undoes the hold this object has on the economy, the graphics and the core. A null economy skips
// only the callbacks.
void CursorLevel::LeaveCursor(EconomyRegistry* economy) {
    if (economy != nullptr) {
        EconomyRegistry::Calls& calls = economy->GetCalls();
        calls.showTooltip = nullptr;
        calls.showBubble = nullptr;
    }
    // Cleared only while it still points at this cursor, so an overlay set by someone else since
    // then stays.
    if (Graphics::Exists() && Graphics::Instance()->overlay_ == &mouseCursor_)
        Graphics::Instance()->overlay_ = nullptr;
    // Time must not stand still for good because the level left mid-bubble.
    if (bubbleHoldsTime_ && Core::Exists())
        Core::Instance()->SetFrameTimeMultiplier(savedTimeMultiplier_);
    // Without this a second call would write the old multiplier over a newer one.
    bubbleHoldsTime_ = false;
}

}  // namespace Vantorin
