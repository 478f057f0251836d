/*
 * Turns a string into letter quads and draws them with a font texture. SetText lays the string out
 * into letters_; FillVertices later copies those letters into a shared vertex range, and Render
 * draws that range with the text's own matrix and colour. Initialize registers the text with the
 * TextManager and lays out the string that Deserialize read.
 */
#include "rendering/Text.h"

#include <algorithm>

#include "core/Assert.h"
#include "core/GameObject.h"
#include "core/Matrix.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "platform/Effect.h"
#include "platform/RenderDevice.h"
#include "platform/Texture.h"
#include "rendering/Graphics.h"
#include "rendering/TextManager.h"

namespace Vantorin {

namespace {

// The two triangles of a letter.
constexpr int kCornerOrder[6] = {0, 1, 2, 1, 3, 2};

}  // namespace

Text::~Text() {
    // Without this the manager would keep a pointer to a destroyed text; registered_ shows whether
    // Add was ever called.
    if (registered_) TextManager::Instance().Remove(this);
    DeleteLetters();
}

// The text owns its letters through raw pointers: SetText's factory makes them with new, and they
// are freed here before each new layout and on destruction.
void Text::DeleteLetters() {
    for (Letter* letter : letters_) delete letter;
    letters_.clear();
}

void Text::Serialize(Stream& stream) {
    stream.WriteText(text_).WriteText(fontName_).Write(size_).Write(spacing_);
    stream.Write(color_.x).Write(",").Write(color_.y).Write(",").Write(color_.z).Write(",");
    stream.Write(color_.w).Write("\n");
}

void Text::Deserialize(Stream& stream) {
    // The text read is laid out by Initialize.
    stream.ReadText(text_).ReadText(fontName_);
    stream.ReadChecked(size_, "size", kNotNegative).ReadChecked(spacing_, "spacing");
    stream.ReadChecked(color_, "colour");
}

void Text::Initialize() {
    if (!registered_) {
        TextManager::Instance().Add(this);
        registered_ = true;
    }
    // The string read from data has no letters yet: lay it out afresh.
    std::string read;
    // Emptying text_ first matters: SetText returns early when the string is unchanged, and the
    // string just read would get no letters.
    read.swap(text_);
    SetText(read, false);
    transform_ = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
}

void Text::SetText(const std::string& text, bool leftAligned) {
    // Only a different string causes a new layout; changing spacing_ or the alignment alone leaves
    // the letters as they are.
    if (text == text_) return;
    DeleteLetters();
    text_ = text;
    const TextLayout::Extent extent = TextLayout::LayOut(
        text_, spacing_, leftAligned, [] { return new Letter; }, letters_);
    width_ = extent.width;
    height_ = extent.height;
    line_ = extent.line;
}

uint32_t Text::DrawnLetterCount() const {
    return uint32_t(std::min<size_t>(letters_.size(), letterLimit_));
}

// The budget is in vertices, six a letter, and only whole letters are written: a budget of 20
// allows 3 letters, 18 vertices. The write pointer moves past them, so the next text can follow
// on.
uint32_t Text::FillVertices(TextVertex*& write, uint32_t budget) {
    const uint32_t count = std::min(budget / 6, DrawnLetterCount());
    for (uint32_t i = 0; i < count; ++i) {
        const TextVertex* corners = letters_[i]->corners_;
        for (int corner : kCornerOrder) *write++ = corners[corner];
    }
    return count * 6;
}

// The vertex buffer and layout must already be bound, since nothing here sets them. first and
// count are in vertices, so one letter's 6 make 2 triangles.
void Text::Render(uint32_t first, uint32_t count) {
    if (!Graphics::Exists()) return;
    Graphics* graphics = Graphics::Instance();
    if (transform_ == nullptr) {
        if (!reportedTransform_) {
            reportedTransform_ = true;
            LogError("The text \"%s\" has no Transform and is not drawn.", text_.c_str());
        }
        return;
    }
    Effect* effect = graphics->FindEffect("Text");
    if (effect == nullptr) return;
    Texture* texture = graphics->GetTexture(fontName_);
    if (texture == nullptr && !reportedFont_) {
        reportedFont_ = true;
        VANTORIN_ASSERT(AssertError, texture == nullptr, "Font not found.");
    }

    const Matrix translation = MatrixTranslation(transform_->position_);
    Matrix wvp;
    if (worldSpace_) {
        wvp = MatrixScaling(size_, size_, size_) * translation * graphics->viewProjection_;
    } else {
        // Screen text bypasses the camera: its position is already in clip-space units, and only
        // its size is converted, by kScreenUnit.
        const float scale = size_ * kScreenUnit;
        wvp = MatrixScaling(scale, scale, scale) * translation;
    }
    effect->SetMatrix("WVP", &wvp.m[0][0]);
    effect->SetValue("color", &color_.x, sizeof(float) * 4);
    effect->SetTexture("gTex", texture);
    effect->Begin(0);
    effect->BeginPass(0);
    if (count > 0) {
        ++graphics->drawCalls_;
        graphics->GetDevice()->DrawPrimitive(PrimitiveKind::TriangleList, first, count / 3);
    }
    effect->EndPass();
    effect->End();
}

}  // namespace Vantorin
