/*
 * Creates a sprite object, then on each update swings its size between two widths, ages it and
 * finally fades it out. The constructor records the sprite's starting size, from which Update
 * works out the height at both turning points.
 */
#include "flow/AnimatedPopup.h"

#include "core/Assert.h"
#include "core/Factory.h"
#include "core/Transform.h"
#include "core/Vector3.h"
#include "rendering/Sprite.h"

namespace Vantorin {

AnimatedPopup::AnimatedPopup(const std::string& file, const Vector3& position) {
    // Without a factory object_ stays empty, so the first Update finds no sprite and finishes the
    // pop-up.
    if (!Factory::Exists()) return;
    object_ = Factory::Instance()->CreateObject(file);
    GameObject* object = object_.Get();
    VANTORIN_FAIL_RETURN(object == nullptr, "Pop-up \"%s\" made no object.", file.c_str());
    if (Transform* transform = object->GetComponent<Transform>()) transform->position_ = position;
    Sprite* sprite = FindSprite();
    VANTORIN_FAIL_RETURN(sprite == nullptr, "Pop-up \"%s\" has no Sprite.", file.c_str());
    baseWidth_ = sprite->size_.x;
    baseHeight_ = sprite->size_.y;
}

AnimatedPopup::~AnimatedPopup() {
    if (GameObject* object = object_.Get()) {
        if (Factory::Exists()) Factory::Instance()->Destroy(object);
    }
}

Sprite* AnimatedPopup::FindSprite() {
    return sprite_.Of(object_);
}

void AnimatedPopup::Update(float dt) {
    Sprite* sprite = FindSprite();
    if (sprite == nullptr) {
        // Its object went some other way (a level change, an editor).
        finished_ = true;
        return;
    }
    Vector2& size = sprite->size_;
    if (!growing_) {
        size.x -= 0.5f;
        size.y -= 0.5f;
        if (size.x < minWidth_) {
            size.x = minWidth_;
            // Set from the recorded size, so overshoot never adds up: a 128 by 40 sprite turns at
            // 124 by 36 and at 132 by 44.
            size.y = baseHeight_ - (baseWidth_ - minWidth_);
            growing_ = true;
        }
    } else {
        size.x += 0.5f;
        size.y += 0.5f;
        if (size.x > maxWidth_) {
            size.x = maxWidth_;
            size.y = (maxWidth_ - baseWidth_) + baseHeight_;
            growing_ = false;
        }
    }

    age_ += dt;
    if (age_ >= lifetime_) fading_ = true;
    if (fading_) {
        // From an opacity of 1 the fade takes about 20 updates, whatever dt is.
        sprite->color_.w -= 0.05f;
        if (sprite->color_.w <= 0.0f) {
            sprite->color_.w = 0.0f;
            finished_ = true;
        }
    }
}

}  // namespace Vantorin
