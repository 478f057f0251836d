/*
 * Turns a watched float into the width and tint of a sprite. Initialize records the sprite's width
 * once, and Update measures each cut against that width.
 */
#include "combat/EnergyBar.h"

#include "core/GameObject.h"
#include "core/Matrix.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "rendering/Sprite.h"

namespace Vantorin {

void EnergyBar::Serialize(Stream& stream) {
    stream.Write("[Minumum]").Write(minimum_).Write("\n");
    stream.Write("[Maximum]").Write(maximum_);
}

void EnergyBar::Deserialize(Stream& stream) {
    stream.ReadChecked(minimum_, "[Minumum]").ReadChecked(maximum_, "[Maximum]");
}

void EnergyBar::Initialize() {
    transform_ = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
    sprite_ = owner_ != nullptr ? owner_->GetComponent<Sprite>() : nullptr;
    fullWidth_ = sprite_ != nullptr ? sprite_->size_.x : 0.0f;
}

float EnergyBar::Fill(float value, float minimum, float maximum) {
    // Written so that a NaN anywhere gives an empty bar.
    if (!(value > minimum)) return 0.0f;
    // This also keeps the division below from dividing by zero: with both bounds at 10, a value of
    // 12 gives 1, while 10 has already given 0.
    if (!(maximum > minimum)) return 1.0f;
    const float share = (value - minimum) / (maximum - minimum);
    return share < 1.0f ? share : 1.0f;
}

void EnergyBar::Update() {
    if (source_ == nullptr || sprite_ == nullptr) return;
    const float fill = Fill(*source_, minimum_, maximum_);
    sprite_->color_.x = fill;
    sprite_->color_.y = 1.0f - fill;
    // A sprite without width shows nothing to cut.
    if (sprite_->size_.x == 0.0f) return;
    // With a full width of 64 and a fill of 0.25 the width is 16. If the sprite is still 64 wide
    // the scale is 0.25, and the quad's span of -0.5 to 0.5 becomes -0.5 to -0.25.
    const float width = fill * fullWidth_;
    // About the quad's left edge (x = -0.5 in its own units).
    sprite_->ApplyExtraTransform(MatrixTranslation(0.5f, 0.0f, 0.0f) *
                                 MatrixScaling(width / sprite_->size_.x, 1.0f, 1.0f) *
                                 MatrixTranslation(-0.5f, 0.0f, 0.0f));
}

}  // namespace Vantorin
