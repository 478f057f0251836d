#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

class Sprite;
class Text;
class Transform;

// The announcer at the bottom left of the screen: a speech bubble and a
// figure that fade in while messages wait, the front message written out
// letter by letter at the bottom of five lines and the next one shown whole
// above it. A message takes as many lines as it has (its text's line
// feeds), so a two-line front message starts on the second line and the
// next one above that. The lines are a text line apart, and those in use
// are centred on the white of the bubble. A message too wide for the white
// is drawn smaller, as much as it must be to end a quarter line short of
// its right edge; the rest keep the announcer's size. Game code anywhere
// says something with the static Announce; the text may carry the Text
// colour markup.
//
// The announcer Announce speaks through is the one initialized last; its
// destruction ends that (and takes its bubble, figure and lines along).
// With no announcer, announcements are dropped.
//
// Data file: the display time in seconds (float), how long the front
// message stays. Nothing is written back.
class AnnouncerList : public Component {
public:
    static constexpr const char* kTypeName = "AnnouncerList";
    static constexpr int kLineCount = 5;
    static constexpr size_t kQueueLimit = 2;

    struct Entry {
        std::string text;
        float age = 0.0f;
    };

    AnnouncerList() = default;
    ~AnnouncerList() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Makes the bubble, the figure and the lines, and becomes the announcer.
    void Initialize() override;
    void Update() override;
    // One frame of dt seconds: the front message ages and leaves after the
    // display time, its letters are revealed one a frame, and the bubble and
    // figure fade in while something is said and out when nothing is.
    void Step(float dt);

    // Queues the text on the announcer; with two already waiting the oldest
    // is dropped first. Returns false (and drops the text) when there is no
    // announcer.
    static bool Announce(const std::string& text);
    // The announcer Announce speaks through, or null.
    static AnnouncerList* GetInstance() { return instance_; }

    // Emptied by the main level when a key goes down over the bubble.
    std::deque<Entry>& GetQueue() { return queue_; }
    const Handle<GameObject>& GetLine(int i) const { return lines_[i]; }
    const Handle<GameObject>& GetBubble() const { return bubble_; }
    const Handle<GameObject>& GetFigure() const { return figure_; }

    float displayTime_ = 0.0f;

    // Shared by every announcer: the time since the last message left, and
    // how many letters of the front message show.
    static float revealTimer_;
    static int32_t revealedLetters_;

private:
    // Stands the lines one text line apart, `rows` of them centred on the
    // bubble's white.
    void PlaceLines(int rows);

    std::deque<Entry> queue_;
    Handle<GameObject> lines_[kLineCount];
    Handle<GameObject> bubble_;
    Handle<GameObject> figure_;
    // Their components, found once when they are made and used while they live.
    Text* lineTexts_[kLineCount] = {};
    Transform* lineTransforms_[kLineCount] = {};
    Sprite* bubbleSprite_ = nullptr;
    Sprite* figureSprite_ = nullptr;
    // A line's letter limit while it shows a waiting message: all of it.
    uint32_t wholeLetterLimit_ = 0;
    // How many rows the lines stand for: they move only when it changes.
    int placedRows_ = 0;

    static AnnouncerList* instance_;
};

}  // namespace Vantorin
