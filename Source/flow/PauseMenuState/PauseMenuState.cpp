/*
 * Builds the item list and turns clicks on it into requests. HandleMessage finds the touched item,
 * moves the train beside it and, on a click, raises a flag. Four of the flags open edges added in
 * SetUp; resumeRequested_ has none and is carried out by Update. hovering_ and moveSoundArmed_
 * link the two methods: messages set the first, and each Update reads and then clears it.
 */
#include "flow/PauseMenuState/PauseMenuState.h"

#include "core/GameObject.h"
#include "core/Transform.h"
#include "flow/PauseMenu.h"
#include "physics/Body.h"
#include "rendering/Text.h"

namespace Vantorin::PauseMenuState {

namespace {

const Vector4 kItemColour(1.0f, 1.0f, 0.0f, 1.0f);

}  // namespace

PauseMenuState::~PauseMenuState() {
    Exit();
}

void PauseMenuState::SetUp() {
    AddEdgeWhile(howToPlayRequested_, PauseMenu::kHowToPlay);
    AddEdgeWhile(optionsRequested_, PauseMenu::kOptions);
    AddEdgeWhile(confirmRequested_, PauseMenu::kConfirm);
    AddEdgeWhile(creditsRequested_, PauseMenu::kCredits);
}

void PauseMenuState::Enter() {
    const Vector3 c = CameraPosition();
    trainSprite_ = Create("Objects/TrainSprite.kvd");
    MoveBeside(trainSprite_, Vector3(-75.0f, 100.0f, 10.0f), c);
    menuFrame_ = Create("Objects/PauseMenu.kvd");
    MoveBeside(menuFrame_, Vector3(10.0f, 0.0f, 0.0f), c);
    for (int i = 0; i < kItemCount; ++i) {
        items_[i] = Create("Objects/PauseMenuBody.kvd");
        MoveBeside(items_[i], Vector3(0.0f, kItemDy[i], 0.0f), c);
        if (Text* text = TextOf(items_[i])) {
            text->SetText(kItemNames[i]);
            text->worldSpace_ = true;
            text->color_ = kItemColour;
        }
    }
    SelectFirstItem();
}

// Setting hovering_ as if the item had been touched makes the next Update keep the train beside it
// without arming anew.
void PauseMenuState::SelectFirstItem() {
    selected_ = 0;
    hovering_ = true;
    moveSoundArmed_ = true;
    const Transform* item = TransformOf(items_[0]);
    if (Body* pointer = PointerBody(); pointer != nullptr && item != nullptr)
        pointer->SetPosition(item->position_);
}

void PauseMenuState::PlaceTrainBeside(int item) {
    Transform* train = TransformOf(trainSprite_);
    const Transform* at = item >= 0 && item < kItemCount ? TransformOf(items_[item]) : nullptr;
    if (train != nullptr && at != nullptr) train->position_.y = at->position_.y;
}

void PauseMenuState::HandleMessage(Message* message) {
    const GameObject* other = Touched(message);
    if (other == nullptr) return;
    const int index = IndexOf(items_, kItemCount, other);
    PauseMenu* menu = Menu();
    // The pointer touches other bodies too (the level's): only a click on an
    // item sounds.
    if (index >= 0 && PauseMenu::SelectTriggered()) {
        PlaySound("pop");
        switch (index) {
            case 0:
                resumeRequested_ = true;
                break;
            case 1:
                howToPlayRequested_ = true;
                break;
            case 2:
                optionsRequested_ = true;
                break;
            case 3:
                creditsRequested_ = true;
                break;
            case 4:
                // Restart and Exit share one confirmation screen, and this flag tells them apart.
                // Exit sets it to false explicitly because an earlier, abandoned Restart may have
                // left it true.
                if (menu != nullptr) menu->restartRequested_ = true;
                confirmRequested_ = true;
                break;
            case 5:
                if (menu != nullptr) menu->restartRequested_ = false;
                confirmRequested_ = true;
                break;
            default:
                break;
        }
    }
    if (index < 0) return;
    // Sounds once per stay: further touches are silent until an Update finds that no item was
    // touched since the one before. Sliding from one item straight to the next therefore makes no
    // second sound.
    if (moveSoundArmed_) {
        PlaySound("Move");
        moveSoundArmed_ = false;
    }
    hovering_ = true;
    selected_ = index;
    PlaceTrainBeside(index);
}

void PauseMenuState::Update() {
    // Must be read before hovering_ is cleared below, or the sound would be armed every frame.
    if (!hovering_) moveSoundArmed_ = true;
    PlaceTrainBeside(selected_);
    hovering_ = false;
    if (resumeRequested_) {
        resumeRequested_ = false;
        if (PauseMenu* menu = Menu()) menu->TogglePause();
    }
}

void PauseMenuState::Exit() {
    // The first item stands for all the objects, so a repeated call destroys nothing, yet still
    // clears the flags that would otherwise open an edge on the next visit.
    if (items_[0].IsValid()) {
        Destroy(trainSprite_);
        Destroy(menuFrame_);
        for (Handle<GameObject>& item : items_) Destroy(item);
    }
    resumeRequested_ = false;
    howToPlayRequested_ = false;
    optionsRequested_ = false;
    creditsRequested_ = false;
    confirmRequested_ = false;
}

}  // namespace Vantorin::PauseMenuState
