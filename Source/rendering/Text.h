#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Vector4.h"
#include "rendering/Renderable.h"
#include "rendering/TextLayout.h"

namespace Vantorin {

class Transform;

// A string shown with the bitmap font: laid out into letters when it
// changes (see TextLayout.h for the rules and the colour markup), drawn by
// the TextManager each frame at the owner's Transform position, in the
// world through the camera or on the screen.
//
// Data values, in order: text, font name (a texture), size, spacing, colour
// r , g , b , a. The text colour multiplies the letters' colours: unmarked
// letters show it as it is, and its alpha fades the whole text. The text
// and the font name are free texts (Stream::WriteText).
//
// Texts are drawn after the sprites of their layer and before those of the
// next layer up (see Sprite); the layer is not a data value.
class Text : public Renderable {
public:
    static constexpr const char* kTypeName = "Text";
    // Screen-space texts are laid out in letter units; this many clip-space
    // units make one letter of size 1, so a line of size s is s times this
    // high and a line feed drops by as much.
    static constexpr float kScreenUnit = 0.005f;

    Text() = default;
    ~Text() override;
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Registers with the TextManager, lays out the text read from data
    // (centred) and finds the owner's Transform.
    void Initialize() override;

    // Lays the string out; the same string as now changes nothing.
    void SetText(const std::string& text, bool leftAligned = false);
    const std::string& GetText() const { return text_; }
    const std::vector<Letter*>& GetLetters() const { return letters_; }

    // Writes six vertices a letter (two triangles, corners 0 1 2 1 3 2) for
    // at most budget / 6 letters and the letter limit, from `write` on, and
    // moves `write` past them. Returns the vertices written.
    virtual uint32_t FillVertices(TextVertex*& write, uint32_t budget);
    // Draws `count` vertices of the manager's buffer from `first`.
    void Render(uint32_t first, uint32_t count);
    // The letters drawn: min(letters, letter limit).
    uint32_t DrawnLetterCount() const;

    Transform* transform_ = nullptr;
    std::string fontName_;
    float size_ = 0.0f;
    bool worldSpace_ = false;
    bool visible_ = true;
    // 0 for the world and everything over it; see above.
    int32_t layer_ = 0;
    float spacing_ = 1.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
    uint32_t letterLimit_ = 100;
    int32_t line_ = 0;
    Vector4 color_{0.0f, 0.0f, 0.0f, 1.0f};

private:
    void DeleteLetters();

    std::vector<Letter*> letters_;
    std::string text_;
    bool registered_ = false;
    // Each fault is reported once, not every frame.
    bool reportedFont_ = false;
    bool reportedTransform_ = false;
};

}  // namespace Vantorin
