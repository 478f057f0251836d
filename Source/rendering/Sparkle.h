#pragma once

#include <string>

#include "core/Component.h"
#include "rendering/ParticleSystem.h"

namespace Vantorin {

class Transform;

// A continuous emitter on a game object (thrusters, effects): a particle
// system and a component in one. It emits from its object's position, along
// +x turned by up to its spread angle in the x-y plane, while its emitting
// flag is on. Like every particle system the manager updates it once a
// frame; as a component of its object it is updated once more, so its
// clock and emission run at twice the frame time (its data is tuned to it).
//
// Data values, no labels, in order: texture name, particle count (0 to
// 65,536), speed, spread angle (degrees), lifetime (seconds), particle size,
// flag (an integer, non-zero is on; nothing else reads it). The texture
// name is a free text (Stream::WriteText).
class Sparkle : public ParticleSystem, public Component {
public:
    static constexpr const char* kTypeName = "Sparkle";
    static constexpr int kMaxParticles = 65536;

    Sparkle();
    ~Sparkle() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Finds the owner's "Transform", joins the manager's list and fills the
    // pool with dead particles. Without a transform it is reported and never
    // emits.
    void Initialize() override;
    // The component's update: the particle system's, with the core's frame time.
    void Update() override;
    void Update(float frameTime) override;
    void Draw(uint32_t firstVertex, uint32_t count) override;
    void InitParticle(Particle& particle) override;

    const std::string& GetTexture() const { return texture_; }
    // Takes effect with the next Initialize.
    void SetTexture(const std::string& texture) { texture_ = texture; }

    float particleSize_ = 100.0f;
    float spreadAngle_ = 0.0f;
    float lifetime_ = 1.0f;
    bool flag_ = false;

private:
    Transform* transform_ = nullptr;
    std::string texture_;
};

}  // namespace Vantorin
