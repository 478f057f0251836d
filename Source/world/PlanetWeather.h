#pragma once

#include <vector>

#include "core/Handle.h"
#include "core/Vector3.h"
#include "world/PlanetDecoration.h"

namespace Vantorin {

class GameObject;
class Sprite;

// A planet's weather: every 20 seconds of game time a storm may settle under
// one of its clouds (one chance in three) or the sky clears. A storm cloud
// darkens, rain falls from it (a sprite scrolling its texture) and now and
// then lightning flashes under it; rain and lightning fade out when the
// storm ends.
//
// The planet makes it with its decorations and steps it in every frame its
// clouds are shown. Random() decides the storms, as they happen: whether one
// comes, then its cloud. Those changes come every 20 s however far the
// camera is (Change), so how far a peer zooms out never moves the shared
// sequence. The flashes, drawn every frame, come from the cosmetic
// sequence, so a peer at another frame rate keeps the shared one.
class PlanetWeather {
public:
    // Makes the lightning and the rain, both clear.
    void Make();
    // Destroys the lightning and the rain (those still there).
    void Destroy();
    // The weather counts from `gameTime`, the planet's first frame: a planet
    // made late in a game does not change its sky at once.
    void Start(float gameTime);
    // One frame over the clouds (and their sprites, in the clouds' order)
    // of a planet at `centre`. True when a storm came or went: every cloud
    // has to move towards its colour again.
    bool Step(float frameTime, float gameTime, const Vector3& centre,
              const std::vector<PlanetCloud>& clouds, const std::vector<Sprite*>& cloudSprites);
    // Only the change of the weather that is due at `gameTime` (Step's first
    // part): for the frames in which the clouds are not shown. True when the
    // weather changed.
    bool Change(float gameTime, const std::vector<PlanetCloud>& clouds,
                const std::vector<Sprite*>& cloudSprites);
    // Starts loading what Step reads of the lightning's and the rain's sprites.
    void PrefetchParts() const;

    Handle<GameObject> GetLightning() const { return lightning_.object; }
    Handle<GameObject> GetRain() const { return rain_.object; }
    // The index of the cloud the storm is under, -1 for none.
    int GetStormCloud() const { return stormCloud_; }

private:
    PlanetDecoration lightning_;
    PlanetDecoration rain_;
    int stormCloud_ = -1;
    float lastChange_ = 0.0f;
    float lastFlash_ = 0.0f;
};

}  // namespace Vantorin
