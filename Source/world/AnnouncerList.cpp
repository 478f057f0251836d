#include "world/AnnouncerList.h"

#include <algorithm>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/Factory.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "rendering/Sprite.h"
#include "rendering/Text.h"

namespace Vantorin {

AnnouncerList* AnnouncerList::instance_ = nullptr;
float AnnouncerList::revealTimer_ = 0.0f;
int32_t AnnouncerList::revealedLetters_ = 0;

namespace {

// A component found when its object was made, while the object lives.
template <class T>
T* Live(const Handle<GameObject>& handle, T* component) {
    return handle.Get() != nullptr ? component : nullptr;
}

void Place(const Handle<GameObject>& handle, const Vector3& position) {
    GameObject* object = handle.Get();
    if (Transform* transform = object ? object->GetComponent<Transform>() : nullptr)
        transform->position_ = position;
}

// The lines are white, so the colours of the markup show as given; a text
// without markup of its own is written in black, to be read on the bubble.
std::string OnBubble(const std::string& text) {
    if (text.empty() || text[0] == '|') return text;
    return "|0.0,0.0,0.0,1.0|" + text;
}

void AddAlpha(Sprite* sprite, float change) {
    if (sprite != nullptr) sprite->color_.w = std::clamp(sprite->color_.w + change, 0.0f, 1.0f);
}

}  // namespace

AnnouncerList::~AnnouncerList() {
    if (instance_ == this) instance_ = nullptr;
    if (!Factory::Exists()) return;
    Factory* factory = Factory::Instance();
    for (const Handle<GameObject>& line : lines_)
        if (GameObject* object = line.Get()) factory->Destroy(object);
    if (GameObject* object = bubble_.Get()) factory->Destroy(object);
    if (GameObject* object = figure_.Get()) factory->Destroy(object);
}

void AnnouncerList::Serialize(Stream& stream) {
    stream.Write("[DisplayTime]").Write(displayTime_).Write("\n");
}

void AnnouncerList::Deserialize(Stream& stream) {
    stream.Read(displayTime_);
}

void AnnouncerList::Initialize() {
    VANTORIN_FAIL_RETURN(!Factory::Exists(), "The announcer needs the factory.");
    Factory* factory = Factory::Instance();

    bubble_ = factory->CreateObject("Objects/TestSprite.kvd");
    figure_ = factory->CreateObject("Objects/Announcer.kvd");
    bubbleSprite_ = ComponentOf<Sprite>(bubble_.Get());
    figureSprite_ = ComponentOf<Sprite>(figure_.Get());
    if (Sprite* bubble = Live(bubble_, bubbleSprite_)) {
        bubble->textureName_ = "announcerspeechbubble";
        bubble->screenSpace_ = true;
        bubble->size_ = Vector2(1.2f, 0.4f);
        bubble->color_.w = 0.0f;
    }
    Place(bubble_, Vector3(-0.04f, -0.8f, 0.0f));
    if (Sprite* figure = Live(figure_, figureSprite_)) {
        figure->screenSpace_ = true;
        figure->color_.w = 0.0f;
    }
    Place(figure_, Vector3(-0.75f, -0.6f, 1.0f));

    instance_ = this;

    for (int i = 0; i < kLineCount; ++i) {
        lines_[i] = factory->CreateObject("Objects/AnnouncerText.kvd");
        lineTexts_[i] = ComponentOf<Text>(lines_[i].Get());
        Place(lines_[i], Vector3(-0.5f, -0.76f + 0.04f * float(i + 1), 0.0f));
        if (Text* text = Live(lines_[i], lineTexts_[i])) {
            text->size_ = 9.0f;
            text->spacing_ = -0.5f;
            text->worldSpace_ = false;
            text->SetText("", true);
        }
    }
}

bool AnnouncerList::Announce(const std::string& text) {
    if (instance_ == nullptr) {
        VANTORIN_LOG("No announcer to say \"%s\".", text.c_str());
        return false;
    }
    std::deque<Entry>& queue = instance_->queue_;
    if (queue.size() >= kQueueLimit) queue.pop_front();
    queue.push_back(Entry{text, 0.0f});
    return true;
}

void AnnouncerList::Update() {
    Step(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
}

void AnnouncerList::Step(float dt) {
    // What each line says this frame; set once at the end, so an unchanged
    // line keeps its letters.
    std::string said[kLineCount];

    revealTimer_ += dt;
    if (!queue_.empty()) {
        if (queue_.front().age > displayTime_) {
            queue_.pop_front();
            revealTimer_ = 0.0f;
        }
    } else {
        AddAlpha(Live(bubble_, bubbleSprite_), -0.15f);
        AddAlpha(Live(figure_, figureSprite_), -0.15f);
    }

    for (size_t i = 0; i < queue_.size(); ++i) {
        queue_[i].age += dt;
        if (i < size_t(kLineCount)) said[i] = OnBubble(queue_[i].text);
    }
    for (int i = 0; i < kLineCount; ++i)
        if (Text* text = Live(lines_[i], lineTexts_[i])) text->SetText(said[i], true);

    if (!queue_.empty()) {
        AddAlpha(Live(bubble_, bubbleSprite_), 0.1f);
        AddAlpha(Live(figure_, figureSprite_), 0.1f);
        if (revealTimer_ > 1.0f) ++revealedLetters_;
        if (Text* front = Live(lines_[0], lineTexts_[0])) {
            const int32_t letters = int32_t(front->GetLetters().size());
            if (letters < revealedLetters_) revealedLetters_ = letters;
            front->letterLimit_ = uint32_t(std::max(revealedLetters_, 0));
        }
    }
}

}  // namespace Vantorin
