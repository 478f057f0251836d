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

const Vector3 kBubblePlace(-0.04f, -0.8f, 0.0f);
const Vector2 kBubbleSize(1.2f, 0.4f);
// The white of the bubble texture lies between these fractions of its
// height, from the top (Tools/ScreenTextures.cpp draws it); above and below
// are the dark outline and the tail.
constexpr float kWhiteTop = 0.08f;
constexpr float kWhiteBottom = 0.8f;
// ... and its right edge, at this fraction of its width.
constexpr float kWhiteRight = 0.98f;
constexpr float kTextSize = 9.0f;
constexpr float kLineLeft = -0.5f;
// A screen line of the announcer's size is this high, and a line feed in a
// message drops by as much.
constexpr float kLineHeight = kTextSize * Text::kScreenUnit;
// How far short of the white's right edge the longest line ends.
constexpr float kRightMargin = 0.25f * kLineHeight;

// The height of row `row` when `rows` rows are in use. Rows are one line
// apart, so a message's next line falls on the row below its first, and the
// rows in use are centred on the white of the bubble: with all five in use,
// about half a line of white stays free above and below them.
float RowHeight(int row, int rows) {
    const float centre =
        kBubblePlace.y + kBubbleSize.y * (0.5f - 0.5f * (kWhiteTop + kWhiteBottom));
    return centre + (float(row) - 0.5f * float(rows - 1)) * kLineHeight;
}

// The size a line is drawn at: the announcer's own, unless the laid-out
// text (its widest line, with every letter, shown yet or not) would then
// run past the white of the bubble; then as much smaller as it must be to
// end the margin short of the white's right edge. The size follows the
// whole text, so it stays put while the letters are written out.
float SizeToFit(const Text& text) {
    const float room =
        kBubblePlace.x + kBubbleSize.x * (kWhiteRight - 0.5f) - kRightMargin - kLineLeft;
    const float widthAtOne = text.width_ * Text::kScreenUnit;
    return widthAtOne * kTextSize > room ? room / widthAtOne : kTextSize;
}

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

// A text's lines: a line feed starts the next one.
int LineCountOf(const std::string& text) {
    return 1 + int(std::count(text.begin(), text.end(), '\n'));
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
    stream.ReadChecked(displayTime_, "[DisplayTime]", kNotNegative);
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
        bubble->size_ = kBubbleSize;
        bubble->color_.w = 0.0f;
    }
    Place(bubble_, kBubblePlace);
    if (Sprite* figure = Live(figure_, figureSprite_)) {
        figure->screenSpace_ = true;
        figure->color_.w = 0.0f;
    }
    Place(figure_, Vector3(-0.75f, -0.6f, 1.0f));

    instance_ = this;

    for (int i = 0; i < kLineCount; ++i) {
        lines_[i] = factory->CreateObject("Objects/AnnouncerText.kvd");
        lineTexts_[i] = ComponentOf<Text>(lines_[i].Get());
        lineTransforms_[i] = ComponentOf<Transform>(lines_[i].Get());
        if (Text* text = Live(lines_[i], lineTexts_[i])) {
            wholeLetterLimit_ = text->letterLimit_;
            text->size_ = kTextSize;
            text->spacing_ = -0.5f;
            text->worldSpace_ = false;
            text->SetText("", true);
        }
    }
    PlaceLines(kLineCount);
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

void AnnouncerList::PlaceLines(int rows) {
    placedRows_ = rows;
    for (int i = 0; i < kLineCount; ++i)
        if (Transform* transform = Live(lines_[i], lineTransforms_[i]))
            transform->position_ = Vector3(kLineLeft, RowHeight(i, rows), 0.0f);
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

    // Each message takes as many lines as it has, from the lowest up. A
    // text's line feed goes down, so a message of n lines is written on the
    // line n - 1 above the last one the messages before it took. One that
    // does not fit any more waits unseen; the front one is always written.
    int frontLine = 0;
    int taken = 0;
    int rows = 0;
    for (size_t i = 0; i < queue_.size(); ++i) {
        queue_[i].age += dt;
        const int lines = LineCountOf(queue_[i].text);
        int line = taken + lines - 1;
        taken += lines;
        if (i == 0) frontLine = line = std::min(line, kLineCount - 1);
        if (line < kLineCount) {
            said[line] = OnBubble(queue_[i].text);
            rows = line + 1;
        }
    }
    // With nothing said the empty lines stay where they were.
    if (rows > 0 && rows != placedRows_) PlaceLines(rows);
    for (int i = 0; i < kLineCount; ++i) {
        if (Text* text = Live(lines_[i], lineTexts_[i])) {
            text->SetText(said[i], true);
            text->size_ = SizeToFit(*text);
            // Only the front message is written out letter by letter.
            if (i != frontLine) text->letterLimit_ = wholeLetterLimit_;
        }
    }

    if (!queue_.empty()) {
        AddAlpha(Live(bubble_, bubbleSprite_), 0.1f);
        AddAlpha(Live(figure_, figureSprite_), 0.1f);
        if (revealTimer_ > 1.0f) ++revealedLetters_;
        if (Text* front = Live(lines_[frontLine], lineTexts_[frontLine])) {
            const int32_t letters = int32_t(front->GetLetters().size());
            if (letters < revealedLetters_) revealedLetters_ = letters;
            front->letterLimit_ = uint32_t(std::max(revealedLetters_, 0));
        }
    }
}

}  // namespace Vantorin
