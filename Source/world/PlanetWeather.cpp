/*
 * Runs one planet's storm cycle and animates its rain and lightning sprites. Step fades both
 * sprites, lets Change settle the weather, then builds the storm up again under the cloud that
 * stormCloud_ names. Change can also run alone; both ways share lastChange_, so a change made by
 * one is not repeated by the other. Make has to come first for anything to show, and Start sets
 * the clocks before the first step.
 */
#include "world/PlanetWeather.h"

#include <algorithm>
#include <utility>

#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Prefetch.h"
#include "core/Random.h"
#include "core/Transform.h"
#include "rendering/Sprite.h"

namespace Vantorin {

namespace {

// A cloud's sprite while its object lives.
Sprite* LiveCloudSprite(const std::vector<PlanetCloud>& clouds,
                        const std::vector<Sprite*>& cloudSprites, size_t index) {
    // A raw pointer cannot tell that its object has gone, so the handle is asked first.
    return clouds[index].Object().Get() != nullptr ? cloudSprites[index] : nullptr;
}

}  // namespace

void PlanetWeather::Make() {
    lightning_.Make("Objects/Lightning.kvd");
    rain_.Make("Objects/Rain.kvd");
    if (Sprite* rain = rain_.LiveSprite()) {
        rain->effectName_ = "SpriteWrap";
        rain->color_.w = 0.0f;
    }
    if (Sprite* lightning = lightning_.LiveSprite()) lightning->color_.w = 0.0f;
}

void PlanetWeather::Destroy() {
    for (const PlanetDecoration* decoration : {&lightning_, &rain_})
        if (GameObject* live = decoration->object.Get())
            if (Factory::Exists()) Factory::Instance()->Destroy(live);
}

void PlanetWeather::Start(float gameTime) {
    lastChange_ = gameTime;
    lastFlash_ = gameTime;
}

void PlanetWeather::PrefetchParts() const {
    for (const Sprite* sprite : {lightning_.sprite, rain_.sprite}) {
        if (sprite == nullptr) continue;
        Prefetch(&sprite->textureRect_, sizeof(Vector4));
        Prefetch(&sprite->color_, sizeof(Vector4));
    }
}

bool PlanetWeather::Change(float gameTime, const std::vector<PlanetCloud>& clouds,
                           const std::vector<Sprite*>& cloudSprites) {
    // The clock restarts from the frame that noticed the change, not from the exact 20 s mark: a
    // change made at 20.4 leaves the next due after 40.4.
    if (!(gameTime - lastChange_ > 20.0f)) return false;
    lastChange_ = gameTime;
    if (Random() % 3 != 0) {
        stormCloud_ = -1;
        return true;
    }
    stormCloud_ = Random() % static_cast<int>(clouds.size());
    Sprite* rain = rain_.LiveSprite();
    const Sprite* cloud = LiveCloudSprite(clouds, cloudSprites, size_t(stormCloud_));
    // Three quarters of the cloud's width: a cloud 8 wide gives rain 6 wide.
    if (rain != nullptr && cloud != nullptr) rain->size_.x = 0.75f * cloud->size_.x;
    return true;
}

bool PlanetWeather::Step(float frameTime, float gameTime, const Vector3& centre,
                         const std::vector<PlanetCloud>& clouds,
                         const std::vector<Sprite*>& cloudSprites) {
    Sprite* lightning = lightning_.LiveSprite();
    Sprite* rain = rain_.LiveSprite();
    // Fading runs before the storm check, so it carries on under a clear sky. During a storm the
    // rain then regains twice this step: at 0.5 with a frame of 0.02 it drops to 0.48 and ends at
    // 0.52.
    if (lightning != nullptr) LowerTowards(lightning->color_.w, 0.0f, frameTime);
    if (rain != nullptr) LowerTowards(rain->color_.w, 0.0f, frameTime);

    const bool changed = Change(gameTime, clouds, cloudSprites);
    // Clear skies: the rain stops where it is.
    if (changed && stormCloud_ < 0) return changed;

    // The rain falls by scrolling its texture.
    if (rain != nullptr) {
        rain->textureRect_.z -= 0.01f;
        rain->textureRect_.w -= 0.01f;
    }
    if (stormCloud_ < 0) return changed;

    const size_t stormCloud = size_t(stormCloud_);
    const Transform* cloud = clouds[stormCloud].LiveTransform();
    if (rain != nullptr) RaiseTowards(rain->color_.w, 1.0f, 2.0f * frameTime);
    if (cloud != nullptr) {
        const Vector3 out = cloud->position_ - centre;
        Transform* bolt = lightning_.LiveTransform();
        if (bolt != nullptr) {
            // Both sit on the line from the centre to the cloud: with the cloud 100 out, the bolt
            // is at 86.5 and the rain at 75, then 1 lower in z.
            bolt->position_ = centre + out * 0.865f;
            bolt->rotation_ = cloud->rotation_;
        }
        if (Transform* drops = rain_.LiveTransform()) {
            drops->position_ = centre + out * 0.75f;
            drops->position_.z -= 1.0f;
            drops->rotation_ = bolt != nullptr ? bolt->rotation_ : cloud->rotation_;
        }
    }

    // Flashes are drawn every frame, so from the cosmetic sequence: a peer
    // at another frame rate must not shift the shared one.
    if (gameTime - lastFlash_ > 1.0f && CosmeticRandom() % 500 == 0) {
        lastFlash_ = gameTime;
        const bool mirrored = CosmeticRandom() % 2 == 1;
        if (lightning != nullptr) {
            lightning->color_.w = 1.0f;
            // The swap stays until the next mirrored flash undoes it.
            if (mirrored) std::swap(lightning->textureRect_.x, lightning->textureRect_.y);
        }
    }

    if (Sprite* sprite = LiveCloudSprite(clouds, cloudSprites, stormCloud)) {
        // A channel already below 0.5 is left alone, not raised.
        LowerTowards(sprite->color_.x, 0.5f, frameTime);
        LowerTowards(sprite->color_.y, 0.5f, frameTime);
        LowerTowards(sprite->color_.z, 0.5f, frameTime);
    }
    return changed;
}

}  // namespace Vantorin
