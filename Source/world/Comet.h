#pragma once

#include <string>

#include "core/Component.h"
#include "core/Vector3.h"

namespace Vantorin {

class Body;
class Model;
class Transform;

// A comet: flies in from the top left of the view along a quadratic curve
// towards the planet nearest the camera, lands on the first planet it
// touches and waits there, spinning. A click on a landed comet (nothing on
// the mouse) becomes a SelectCometMessage through the router; applying it
// (SpawnCart) puts a passenger cart into the first player's HUD queue and
// dismisses the comet, which goes at its next update. Hovering it shows
// "Comet" on the tooltip. One is made for every new path between planets.
//
// The curve runs from P0 (the camera's position moved by -0.1 of the screen
// width in x, +0.1 of its height in y and 20 nearer the plane) over P1 to
// P2 (the nearest region's centre), weighted 1, 2, 1; t grows by speed /
// |P0.z| a second, so a comet that meets no planet flies on past P2 and
// never goes by itself. A start at or behind the plane (P0.z not below -1)
// would divide by nothing or fly backwards: it flies as from kFallbackDepth.
//
// Its object needs a NetworkIdComponent to be clicked and a Sparkle for its
// trail (put out when it lands). No data-file values.
//
// Random draws, at initialization, in order: P1's x and y offsets, the
// speed, the spin axis's x, y and z.
class Comet : public Component {
public:
    static constexpr const char* kTypeName = "Comet";
    // What a comet gives.
    static constexpr const char* kCartFile = "Objects/PassengerCart.kvd";
    static constexpr float kDismissed = 2.0f;
    static constexpr float kFallbackDepth = -1000.0f;
    // Radians the comet turns in a frame of 1/60 s. It turns by game time,
    // not by updates: at another frame rate it spins as fast, and while the
    // game is paused it stands still.
    static constexpr float kSpinStep = 0.075f;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    // Finds its siblings and launches from the top left of the active
    // camera's view towards the region nearest the camera.
    void Initialize() override;
    // The cursor's click or hover on a landed comet; landing on a planet.
    void HandleMessage(Message* message) override;
    void Update() override;

    // One update of `frameTime` seconds.
    void Step(float frameTime);
    // Sets the curve from `start` to `target` (drawing P1's offsets) and puts
    // the comet at its start; draws the speed and spin axis.
    void Launch(const Vector3& start, const Vector3& target);
    // Applying a SelectCometMessage: the cart into the HUD queue, the comet
    // dismissed. A dismissed comet gives nothing more (a repeated action).
    void SpawnCart();

    // The weighted curve at t.
    static Vector3 CurvePoint(const Vector3 points[3], float t);

    // The archetype of the cart it gives (kCartFile unless set).
    const std::string& GetCartFile() const { return cartFile_; }
    void SetCartFile(const std::string& file) { cartFile_ = file; }

    bool HasLanded() const { return landed_; }
    bool IsDismissed() const { return dismissed_; }
    float GetT() const { return t_; }
    int GetSpeed() const { return speed_; }
    const Vector3& GetPoint(int index) const { return points_[index]; }
    float GetSpinAngle() const { return spinAngle_; }

private:
    void Land();
    Vector3 Position() const;

    Transform* transform_ = nullptr;
    Body* body_ = nullptr;
    Model* model_ = nullptr;
    Vector3 points_[3];
    float t_ = 0.0f;
    int speed_ = 250;
    Vector3 spinAxis_;
    float spinAngle_ = 0.0f;
    bool landed_ = false;
    bool dismissed_ = false;
    std::string cartFile_ = kCartFile;
};

}  // namespace Vantorin
