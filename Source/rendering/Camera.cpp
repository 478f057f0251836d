#include "rendering/Camera.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Assert.h"
#include "core/Core.h"
#include "core/DataManager.h"
#include "core/FileReplacement.h"
#include "core/GameObject.h"
#include "core/Settings.h"
#include "core/TextStream.h"
#include "core/Transform.h"
#include "input/Input.h"
#include "rendering/Graphics.h"

namespace Vantorin {

namespace {

constexpr float kDegreesToRadians = 0.0174533f;
// Radians of turn per pixel of mouse movement in free look.
constexpr float kFreeLookTurn = 0.005f;
// The speed every camera returns to after a frame of developer moves.
constexpr float kCameraSpeed = 30.0f;

const char* const kMapNames[] = {"Color", "Combine", "Normal", "Depth", "Light"};
constexpr int32_t kMapCount = int32_t(sizeof(kMapNames) / sizeof(kMapNames[0]));

// What a data file must hold for the camera's eleven values: the flag and
// the viewport are integers, the map a word, the rest floats.
constexpr size_t kIntCount = 5;
constexpr size_t kFloatCount = 5;
constexpr size_t kStringCount = 1;

// The mouse position of the last camera update, shared by every camera so
// that switching cameras does not make free look jump.
float previousMouseX = 0.0f;
float previousMouseY = 0.0f;

// The core's frame time, or a default frame while it is 0 (stepped or
// paused), so the camera keeps moving then.
float FrameTime() {
    const float dt = Core::Exists() ? Core::Instance()->GetDt() : 0.0f;
    return dt != 0.0f ? dt : Core::GetDefaultFrameTime();
}

int WrittenSize(uint32_t value) {
    return int(std::min<uint32_t>(value, INT_MAX));
}

}  // namespace

Camera::~Camera() {
    if (!Graphics::Exists()) return;
    Graphics::Instance()->RemoveCamera(this);
}

const char* Camera::MapName(int32_t map) {
    return map >= 0 && map < kMapCount ? kMapNames[map] : "Error";
}

int32_t Camera::MapFromName(const std::string& name) {
    for (int32_t map = 0; map < kMapCount; ++map)
        if (name == kMapNames[map]) return map;
    return Color;
}

void Camera::Serialize(Stream& stream) {
    stream.Write("[IsActive]").Write(isActive_ ? 1 : 0).Write("\n");
    stream.Write("[CameraSpeed]").Write(cameraSpeed_).Write("\n");
    stream.Write("[Map]").Write(MapName(map_)).Write("\n");
    stream.Write("[ViewportXPosition]").Write(WrittenSize(viewport_.x)).Write("\n");
    stream.Write("[ViewportYPosition]").Write(WrittenSize(viewport_.y)).Write("\n");
    stream.Write("[ViewportWidth]").Write(WrittenSize(viewport_.width)).Write("\n");
    stream.Write("[ViewportHeight]").Write(WrittenSize(viewport_.height)).Write("\n");
    stream.Write("[MaxSpeed]").Write(maxSpeed_).Write("\n");
    stream.Write("[MaxZSpeed]").Write(maxZSpeed_).Write("\n");
    stream.Write("[MinZ]").Write(minZ_).Write("\n");
    stream.Write("[MaxZ]").Write(maxZ_).Write("\n");
    if (stream.GetName() == dataFile_) WriteOwnFileTail(stream);
}

// Nothing reads the resistance back, so it goes only into the camera's own
// file, where reading stops before it. Written into a level or a copy it
// would be taken for the value that follows the camera's.
void Camera::WriteOwnFileTail(Stream& stream) {
    stream.Write("[ZoomResistance]").Write(zoomResistance_).Write("\n");
}

void Camera::Deserialize(Stream& stream) {
    int missing = 0;
    auto next = [&]() -> Stream& {
        if (!stream.IsGood()) ++missing;
        return stream;
    };
    // A negative size or position cannot be a viewport: it reads as 0.
    auto readSize = [&](uint32_t& target, const char* label) {
        int value = 0;
        next().Read(value);
        if (value < 0)
            LogError("Camera data file \"%s\": %s %d is negative; 0 is used.",
                     stream.GetName().c_str(), label, value);
        target = uint32_t(std::max(value, 0));
    };
    // "nan" and "inf" read as numbers but would spread into the position and
    // every matrix: such a value keeps what the camera had.
    auto readFloat = [&](float& target, const char* label) {
        float value = 0.0f;
        next().Read(value);
        if (std::isfinite(value))
            target = value;
        else
            LogError("Camera data file \"%s\": %s is not a finite number; %g is kept.",
                     stream.GetName().c_str(), label, double(target));
    };

    int active = 0;
    next().Read(active);
    isActive_ = active == 1;
    readFloat(cameraSpeed_, "[CameraSpeed]");
    std::string map;
    next().Read(map);
    map_ = MapFromName(map);
    if (!map.empty() && map != MapName(map_))
        LogError("Camera data file \"%s\": unknown map \"%s\"; Color is shown.",
                 stream.GetName().c_str(), map.c_str());
    readSize(viewport_.x, "[ViewportXPosition]");
    readSize(viewport_.y, "[ViewportYPosition]");
    readSize(viewport_.width, "[ViewportWidth]");
    readSize(viewport_.height, "[ViewportHeight]");
    readFloat(maxSpeed_, "[MaxSpeed]");
    readFloat(maxZSpeed_, "[MaxZSpeed]");
    readFloat(minZ_, "[MinZ]");
    readFloat(maxZ_, "[MaxZ]");

    // The cache holds what was found in the file: fewer values than the
    // camera reads means some were missing (a label without its value).
    readFrom_ = stream.GetName();
    readComplete_ = missing == 0;
    if (DataManager::Exists()) {
        const DataFile* file = DataManager::Instance()->GetFile(readFrom_);
        if (file != nullptr &&
            (file->ints_.size() < kIntCount || file->floats_.size() < kFloatCount ||
             file->strings_.size() < kStringCount))
            readComplete_ = false;
    }
}

void Camera::Initialize() {
    // The file is brought up to date with every value (a hand-written one
    // gains the labels it lacked). Only values read from that very file go
    // back into it: a level's overrides or a clone's values belong to their
    // object, and a file with missing values stays as written so that its
    // author can see and mend it.
    if (!dataFile_.empty() && readFrom_ == dataFile_) {
        if (readComplete_) {
            // Written beside and put in place only when it changed: a file
            // already up to date is left alone, and a reader never meets a
            // file half written.
            FileReplacement replacement(dataFile_);
            TextStream stream;
            if (stream.Open(Stream::WRITE, replacement.GetPartialPath())) {
                Serialize(stream);
                WriteOwnFileTail(stream);
                if (stream.Close() && !replacement.CommitIfChanged())
                    LogError("Camera data file \"%s\" could not be brought up to date.",
                             dataFile_.c_str());
            }
        } else {
            LogError("Camera data file \"%s\" lacks values; it is not rewritten.",
                     dataFile_.c_str());
        }
    }

    transform_ = owner_ != nullptr ? owner_->GetComponent<Transform>() : nullptr;
    if (transform_ == nullptr)
        LogError("A camera (data file \"%s\") has no \"Transform\" on its object: it cannot move.",
                 dataFile_.c_str());

    viewport_.minZ = 0.0f;
    viewport_.maxZ = 1.0f;
    if (Graphics::Exists()) {
        // The active camera takes the window's size.
        if (Graphics::Instance()->AddCamera(this) && Settings::Exists()) {
            const Settings* settings = Settings::Instance();
            SetViewportSize(uint32_t(std::max(settings->GetWindowWidth(), 0)),
                            uint32_t(std::max(settings->GetWindowHeight(), 0)));
        }
    }
    MakePerspective();
    if (transform_ != nullptr)
        forward_ = TransformPoint(forward_, MatrixRotationQuaternion(transform_->rotation_));
}

void Camera::Update() {
    const float dt = FrameTime();
    const bool held = Graphics::Exists() && Graphics::Instance()->holdCameras_;
    if (transform_ != nullptr && !held) {
        Glide(dt);
        Zoom(dt);
    }
    cameraSpeed_ = kCameraSpeed;
    FreeLook();
}

void Camera::Glide(float dt) {
    Vector3& position = transform_->position_;
    const float dx = target_.x - position.x, dy = target_.y - position.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float step = dt * maxSpeed_;
    if (distance <= step) {
        position.x = target_.x;
        position.y = target_.y;
    } else {
        position.x += dx * step / distance;
        position.y += dy * step / distance;
    }
}

void Camera::Zoom(float dt) {
    Vector3& position = transform_->position_;
    float dz;
    if (!autoZoom_) {
        zoomForce_ -= zoomResistance_ * zoomVelocity_;
        zoomVelocity_ += dt * zoomForce_;
        dz = dt * zoomVelocity_;
        zoomForce_ = 0.0f;
    } else {
        // Only a rise in z is limited: a lower target is reached at once.
        dz = target_.z - position.z;
        if (dz <= maxZSpeed_)
            autoZoom_ = false;
        else
            dz = maxZSpeed_;
    }
    position.z += dz;
    bool clamped = true;
    if (position.z < -maxZ_)
        position.z = -maxZ_;
    else if (position.z > -minZ_)
        position.z = -minZ_;
    else
        clamped = false;
    if (clamped) {
        autoZoom_ = false;
        zoomVelocity_ = 0.0f;
    }
}

void Camera::FreeLook() {
    float mouseX = previousMouseX, mouseY = previousMouseY;
    if (Input::Exists()) {
        mouseX = Input::Instance()->GetMouseX();
        mouseY = Input::Instance()->GetMouseY();
    }
    const float angleX = (mouseY - previousMouseY) * kFreeLookTurn;
    const float angleY = (mouseX - previousMouseX) * kFreeLookTurn;
    previousMouseX = mouseX;
    previousMouseY = mouseY;
    if (!freeLook_) return;
    const Matrix pitch = MatrixRotationAxis(right_, angleX);
    forward_ = TransformPoint(forward_, pitch);
    up_ = TransformPoint(up_, pitch);
    const Matrix turn = MatrixRotationY(angleY);
    right_ = TransformPoint(right_, turn);
    up_ = TransformPoint(up_, turn);
    forward_ = TransformPoint(forward_, turn);
}

void Camera::UpdateMatrices() {
    // A degenerate basis (forward along right) becomes zeros, not NaNs.
    forward_ = Vector3NormalizeOrZero(forward_);
    up_ = Vector3NormalizeOrZero(Cross(forward_, right_));
    right_ = Vector3NormalizeOrZero(Cross(up_, forward_));

    const Vector3 p = transform_ != nullptr ? transform_->position_ : Vector3();
    // clang-format off
    view_ = Matrix(right_.x,         up_.x,         forward_.x,         0.0f,
                   right_.y,         up_.y,         forward_.y,         0.0f,
                   right_.z,         up_.z,         forward_.z,         0.0f,
                   -Dot(p, right_), -Dot(p, up_), -Dot(p, forward_), 1.0f);
    // clang-format on
    viewProjection_ = view_ * projection_;
    ExtractPlanes(viewProjection_);

    if (Graphics::Exists() && Graphics::Instance()->orthographic_) {
        const PresentParameters& buffer = Graphics::Instance()->presentParams_;
        // One unit a pixel: the sizes are scaled up by the aspect ratio that
        // SetOrthographic divides by, so the picture keeps its proportions.
        const float aspect = AspectRatio();
        SetOrthographic(float(buffer.backBufferWidth) * aspect,
                        float(buffer.backBufferHeight) * aspect, nearPlane_, farPlane_);
    } else {
        MakePerspective();
    }
}

void Camera::ExtractPlanes() {
    ExtractPlanes(view_ * projection_);
}

void Camera::ExtractPlanes(const Matrix& m) {
    auto column = [&m](int c) { return PlaneEquation(m(0, c), m(1, c), m(2, c), m(3, c)); };
    auto sum = [](const PlaneEquation& a, const PlaneEquation& b, float sign) {
        return PlaneEquation(a.a + sign * b.a, a.b + sign * b.b, a.c + sign * b.c,
                             a.d + sign * b.d);
    };
    const PlaneEquation x = column(0), y = column(1), z = column(2), w = column(3);
    planes_[0] = PlaneNormalize(z);
    planes_[1] = PlaneNormalize(sum(w, z, -1.0f));
    planes_[2] = PlaneNormalize(sum(w, x, 1.0f));
    planes_[3] = PlaneNormalize(sum(w, x, -1.0f));
    planes_[4] = PlaneNormalize(sum(w, y, -1.0f));
    planes_[5] = PlaneNormalize(sum(w, y, 1.0f));
}

void Camera::SetOrthographic(float width, float height, float zNear, float zFar) {
    const float aspect = AspectRatio();
    projection_ = MatrixOrthoLH(width / aspect, height / aspect, zNear, zFar);
}

void Camera::Move(const Vector3* direction, bool positive) {
    if (direction == nullptr) return;
    const Vector3 v = positive ? *direction : -*direction;
    if (v == Vector3()) return;
    if (transform_ != nullptr) {
        const Vector3 step =
            Vector3NormalizeOrZero(v) * (cameraSpeed_ * Core::GetDefaultFrameTime());
        transform_->position_ += step;
        // The glide goes on from the new place rather than pulling the
        // camera straight back.
        target_.x += step.x;
        target_.y += step.y;
    }
    UpdateMatrices();
    ExtractPlanes();
}

void Camera::MakePerspective() {
    projection_ = MatrixPerspectiveFovLH(fieldOfView_ * kDegreesToRadians, AspectRatio(),
                                         nearPlane_, farPlane_);
}

// Of the back buffer; 1 without one, so the matrices stay finite.
float Camera::AspectRatio() const {
    if (!Graphics::Exists()) return 1.0f;
    const PresentParameters& buffer = Graphics::Instance()->presentParams_;
    if (buffer.backBufferWidth == 0 || buffer.backBufferHeight == 0) return 1.0f;
    return float(buffer.backBufferWidth) / float(buffer.backBufferHeight);
}

}  // namespace Vantorin
