#include "flow/MenuState/MainMenu.h"

#include <algorithm>

#include "core/Edge.h"
#include "core/Factory.h"
#include "core/FrameTime.h"
#include "core/GameObject.h"
#include "core/Message.h"
#include "core/StateMachine.h"
#include "core/Transform.h"
#include "flow/GameLogic.h"
#include "flow/MainLevel1.h"
#include "flow/MenuSelector.h"
#include "input/Controller.h"
#include "physics/Body.h"
#include "physics/CollisionMessage.h"
#include "physics/Line.h"
#include "physics/Shape.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"
#include "sound/Sound.h"

namespace Vantorin::MenuState {

namespace {

const char* const kItemNames[MainMenu::kItemCount] = {"Start", "Credits", "Exit"};
const Vector4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

Controller* MainMenu::GetController() const {
    return controller_.Of(owner_);
}

int MainMenu::IndexOf(const GameObject* object) const {
    if (object == nullptr) return -1;
    for (int i = 0; i < kItemCount; ++i)
        if (items_[i].GetId() == object->GetId()) return i;
    return -1;
}

void MainMenu::SetUp() {
    GameObject* owner = owner_.Get();
    StateMachine* machine = owner != nullptr ? owner->GetComponent<StateMachine>() : nullptr;
    if (machine == nullptr) return;
    AddEdge(Edge::Create(
        machine, [this] { return exitChosen_; }, kQuitState));
    AddEdge(Edge::Create(
        machine, [this] { return creditsChosen_; }, kCreditsState));
}

void MainMenu::Enter() {
    if (!Factory::Exists()) return;
    Factory& factory = *Factory::Instance();
    blackScreen_ = factory.CreateObject("Objects/BlackSprite.kvd");
    GameObject* cover = blackScreen_.Get();
    blackSprite_ = cover != nullptr ? cover->GetComponent<Sprite>() : nullptr;
    for (int i = 0; i < kItemCount; ++i) {
        items_[i] = factory.CreateObject("Objects/MenuText.kvd");
        GameObject* item = items_[i].Get();
        if (item == nullptr) continue;
        if (Text* text = item->GetComponent<Text>()) {
            text->SetText(kItemNames[i]);
            text->worldSpace_ = true;
        }
        if (Transform* transform = item->GetComponent<Transform>())
            transform->position_.y -= kItemSpacing * float(i);
    }
    SelectItem(0);
}

void MainMenu::SelectItem(int index) {
    selected_ = index;
    hovering_ = true;
    GameObject* owner = owner_.Get();
    Body* body = owner != nullptr ? owner->GetComponent<Body>() : nullptr;
    GameObject* item = index >= 0 && index < kItemCount ? items_[index].Get() : nullptr;
    // The item's transform: its body takes the position at the next physics
    // step, and an item made this frame has not had one.
    const Transform* at = item != nullptr ? item->GetComponent<Transform>() : nullptr;
    if (body == nullptr || at == nullptr) return;
    body->SetPosition(at->position_);
    if (body->GetShapeType() == ShapeLine && body->GetShape() != nullptr) {
        Line* line = static_cast<Line*>(body->GetShape());
        line->Aim(Vector3(0.0f, 0.0f, 1.0f), line->GetReach());
    }
    if (MenuSelector* selector = owner->GetComponent<MenuSelector>())
        selector->KeepUntilPointerMoves();
}

void MainMenu::HandleMessage(Message* message) {
    if (message == nullptr || message->type_ != MessageType::Collision) return;
    const GameObject* other = static_cast<CollisionMessage*>(message)->handles_[1].Get();
    const int index = IndexOf(other);
    const Controller* controller = GetController();
    if (controller != nullptr && controller->IsTriggered(Controller::PadA)) {
        if (index == 0)
            startChosen_ = true;
        else if (index == 1)
            creditsChosen_ = true;
        else if (index == 2)
            exitChosen_ = true;
    }
    if (index < 0) return;
    selected_ = index;
    hovering_ = true;
    if (Text* text = itemTexts_[index].Of(items_[index])) {
        Oscillate(&text->color_.y, 0.2f, 1.0f, 0.75f, 0.0f, 0.0f);
        Oscillate(&text->color_.z, 0.2f, 1.0f, 0.75f, 0.0f, 0.0f);
    }
}

void MainMenu::Update() {
    if (!hovering_) selected_ = kNoItem;
    if (const Controller* controller = GetController()) {
        if (controller->IsTriggered(Controller::LeftStickUp))
            SelectItem((selected_ + 2) % kItemCount);
        else if (controller->IsTriggered(Controller::LeftStickDown))
            SelectItem((selected_ + 1) % kItemCount);
    }
    for (int i = 0; i < kItemCount; ++i)
        if (i != selected_)
            if (Text* text = itemTexts_[i].Of(items_[i])) text->color_ = kWhite;
    hovering_ = false;
    if (startChosen_) Fade();
}

void MainMenu::Fade() {
    if (!blackScreen_.IsValid() || blackSprite_ == nullptr) return;
    float& alpha = blackSprite_->color_.w;
    IncreaseTowards(&alpha, 1.0f, kFadeRate);
    DecreaseTowards(&musicVolume_, 0.0f, kFadeRate);
    if (Sound::Exists()) Sound::Instance()->SetChannelVolume(kMusic, musicVolume_);
    // Texts are drawn over every sprite: the items fade with the cover.
    for (int i = 0; i < kItemCount; ++i)
        if (Text* text = itemTexts_[i].Of(items_[i])) text->color_.w = std::max(0.0f, 1.0f - alpha);
    if (alpha >= 1.0f && GameLogic::Exists()) {
        GameLogic& logic = *GameLogic::Instance();
        // The menu goes with every state over it: one whose push was queued
        // before this change (L in the frame before) is on top by then.
        logic.RequestReplaceAllStates(&logic.GetMainLevel1());
    }
}

void MainMenu::Exit() {
    for (Handle<GameObject>& item : items_) {
        if (GameObject* object = item.Get()) object->Destroy();
        item = Handle<GameObject>();
    }
    if (GameObject* cover = blackScreen_.Get()) cover->Destroy();
    blackScreen_ = Handle<GameObject>();
    blackSprite_ = nullptr;
    startChosen_ = false;
    exitChosen_ = false;
    // A fade left half way (the credits chosen while it ran) gives the music
    // its volume back, so the menu plays at full again and the next fade
    // keeps step with its new cover.
    if (musicVolume_ < 1.0f) {
        musicVolume_ = 1.0f;
        if (Sound::Exists()) Sound::Instance()->SetChannelVolume(kMusic, musicVolume_);
    }
    // Back from the credits, the edge that led there would fire again at once.
    creditsChosen_ = false;
}

}  // namespace Vantorin::MenuState
