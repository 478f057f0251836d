#pragma once

#include <string>

#include "core/Component.h"
#include "core/Matrix.h"
#include "core/PlaneEquation.h"
#include "core/Vector3.h"
#include "platform/RenderTypes.h"

namespace Vantorin {

class Transform;

// The eye the world is seen through. It sits on an object whose transform
// position is the eye; it glides in x and y towards target_ at a bounded
// speed, zooms in z under zoomForce_ (or straight to target_.z while
// autoZoom_ is set), keeps z between -maxZ_ and -minZ_, and builds the view,
// projection and frustum planes the renderer draws with. Every camera is
// listed by Graphics; the first one to initialize becomes the active camera.
//
// Data file, values in this order: "[IsActive]" 1 or 0, "[CameraSpeed]",
// "[Map]" (a render-target name: "Color", "Combine", "Normal", "Depth",
// "Light"), "[ViewportXPosition]", "[ViewportYPosition]", "[ViewportWidth]",
// "[ViewportHeight]", "[MaxSpeed]", "[MaxZSpeed]", "[MinZ]", "[MaxZ]", and
// in the camera's own file "[ZoomResistance]", which is not read back.
class Camera : public Component {
public:
    static constexpr const char* kTypeName = "Camera";
    // The render targets the combine pass can show; Color is the finished
    // picture with its overlays.
    enum Map : int32_t { Color = 0, Combine = 1, Normal = 2, Depth = 3, Light = 4 };

    Camera() = default;
    // Leaves the graphics system's list (and its active slot).
    ~Camera() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Rewrites its own data file with every value, finds the owner's
    // transform, registers with Graphics (becoming the active camera when
    // there is none) and builds its first projection.
    void Initialize() override;
    // Glide, zoom, clamps and free look, by the core's frame time.
    void Update() override;

    // The basis, view, view-projection and planes, then the projection used
    // by the next call (so the view-projection pairs this view with the
    // previous projection).
    void UpdateMatrices();
    // The six frustum planes of view_ x projection_.
    void ExtractPlanes();
    // An orthographic projection; width and height are given for a square
    // screen and divided by the back buffer's aspect ratio.
    void SetOrthographic(float width, float height, float zNear, float zFar);
    // Moves the eye along the direction (reversed when `positive` is false)
    // at cameraSpeed_ for one default frame; the glide target moves along
    // in x and y, so the glide does not pull it back. Null or zero: no move.
    void Move(const Vector3* direction, bool positive);
    void SetFreeLook(bool on) { freeLook_ = on; }
    bool GetFreeLook() const { return freeLook_; }

    Transform* GetTransform() const { return transform_; }
    // The viewport's size in pixels; its position stays.
    void SetViewportSize(uint32_t width, uint32_t height) {
        viewport_.width = width;
        viewport_.height = height;
    }

    // The word of a map id ("Error" for an id that names no target), and the
    // id of a word (Color for any word that names none).
    static const char* MapName(int32_t map);
    static int32_t MapFromName(const std::string& name);

    // Written by game code on the active camera.
    Vector3 target_ = Vector3(0.0f, 0.0f, 1000.0f);
    float maxSpeed_ = 50.0f;
    float maxZSpeed_ = 0.0f;
    float minZ_ = 500.0f;
    float maxZ_ = 800.0f;
    float zoomVelocity_ = 0.0f;
    float zoomForce_ = 0.0f;
    float zoomResistance_ = 3.0f;
    bool autoZoom_ = false;
    float cameraSpeed_ = 30.0f;

    Vector3 forward_ = Vector3(0.0f, 0.0f, 1.0f);
    Vector3 up_ = Vector3(0.0f, 1.0f, 0.0f);
    Vector3 right_ = Vector3(1.0f, 0.0f, 0.0f);
    float fieldOfView_ = 20.0f;
    float nearPlane_ = 1.0f;
    float farPlane_ = 10000.0f;

    Matrix view_;
    Matrix projection_;
    Matrix viewProjection_;
    bool isActive_ = true;
    Viewport viewport_;
    int32_t map_ = Color;
    // Near, far, left, right, top, bottom; normals inwards, normalized.
    PlaneEquation planes_[6];

private:
    void WriteOwnFileTail(Stream& stream);
    void Glide(float dt);
    void Zoom(float dt);
    void FreeLook();
    // The planes of a view-projection matrix already at hand.
    void ExtractPlanes(const Matrix& viewProjection);
    void MakePerspective();
    float AspectRatio() const;

    Transform* transform_ = nullptr;
    bool freeLook_ = false;
    // Where the last read came from, and whether it found every value: only
    // a complete read of its own file is written back to that file.
    std::string readFrom_;
    bool readComplete_ = false;
};

}  // namespace Vantorin
