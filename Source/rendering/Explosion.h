#pragma once

#include <string>

#include "core/Handle.h"
#include "core/Vector3.h"
#include "rendering/ParticleSystem.h"

namespace Vantorin {

class Component;
class GameObject;

// A one-shot burst: its particles are emitted once, on a clock shared by all
// explosions, fly outwards from the centre, and the explosion is finished
// once every particle was emitted and none lives. The ParticleManager makes
// explosions and removes the finished ones; a blast's smoke also carries the
// shockwave object, whose "Sprite" it grows and fades each frame.
class Explosion : public ParticleSystem {
public:
    Explosion(int particleCount, float r, float g, float b, float a, float lifetime, float speed,
              float spread, const std::string& texture);

    void Initialize() override {}
    void Draw(uint32_t firstVertex, uint32_t count) override;
    void Update(float frameTime) override;
    void InitParticle(Particle& particle) override;

    bool IsFinished() const { return finished_; }
    int GetEmitted() const { return emitted_; }
    const Handle<GameObject>& GetShockwave() const { return shockwave_; }
    // The shockwave object if it still exists; null without one (or once the
    // factory is gone).
    GameObject* FindShockwave() const;
    void SetShockwave(Handle<GameObject> shockwave) { shockwave_ = shockwave; }
    const std::string& GetTexture() const { return texture_; }

    // One frame of a shockwave: the alpha falls towards 0 at 2 a second, the
    // width and height rise towards 30 x spreadY at `rate` a second, neither
    // going past its goal.
    static void StepShockwave(float& width, float& height, float& alpha, float spreadY,
                              float frameTime, float rate);

    // What an explosion changes of its shockwave's "Sprite". The sprite's
    // owner registers how to reach them, so explosions need not know the
    // sprite's type.
    struct SpriteValues {
        float* width = nullptr;
        float* height = nullptr;
        float* alpha = nullptr;
    };
    using SpriteAccess = bool (*)(Component* sprite, SpriteValues& values);
    static void SetSpriteAccess(SpriteAccess access);

    // The emission clock shared by every explosion (a test starts from a
    // known state).
    static void ResetEmissionClock();

    float particleSize_ = 500.0f;
    float colour_[4] = {1, 1, 1, 1};
    Vector3 centre_;

private:
    void StepShockwave(float frameTime);

    int emitted_ = 0;
    bool finished_ = false;
    float lifetime_ = 1.0f;
    float spreadX_ = 0.0f;
    float spreadY_ = 0.0f;
    std::string texture_;
    Handle<GameObject> shockwave_;
};

}  // namespace Vantorin
