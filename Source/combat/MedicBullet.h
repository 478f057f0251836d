#pragma once

#include <vector>

#include "combat/Bullet.h"
#include "core/CachedComponent.h"
#include "core/GameObject.h"
#include "core/Handle.h"

namespace Vantorin {

class Audio;
class LifeOSuction;
class Transform;

// The medic's suction range. While its weapon sucks, each contact with
// another object's Competitor (not the medic's own) makes a beam
// ("Objects/MedicLink.kvd") from the medic to it and keeps the "lifesuck"
// sound playing on the medic; the next update stretches each beam between
// the two, and the beam is gone after that frame. An update without beams
// stops the sound. It changes nobody's health.
//
// Data file, by order: "[Damage] " int, "[ForcePerFrame] " and
// "[Knockback] " floats, carried and saved only.
class MedicBullet : public Bullet {
public:
    static constexpr const char* kTypeName = "MedicBullet";
    static constexpr const char* kBeamFile = "Objects/MedicLink.kvd";
    static constexpr const char* kSound = "lifesuck";
    static constexpr float kBeamHeight = 10.0f;

    struct Link {
        Handle<GameObject> target;
        Handle<GameObject> beam;
    };

    MedicBullet() = default;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    void Initialize() override {}
    void HandleMessage(Message* message) override;
    void Update() override;

    // The weapon that made the range (null: it went) and its owner, the medic.
    void Start(LifeOSuction* weapon, const Handle<GameObject>& medic);
    // Destroys the beams of the links made since the last update, forgets
    // the links and stops the sound.
    void DropLinks();

    const std::vector<Link>& GetLinks() const { return links_; }

private:
    void StopSound();

    LifeOSuction* weapon_ = nullptr;
    std::vector<Link> links_;
    // The medic's Transform and Audio, which every update reads.
    CachedComponent<Transform> medicTransform_;
    CachedComponent<Audio> medicAudio_;
};

}  // namespace Vantorin
