#pragma once

#include "core/Component.h"
#include "core/Vector3.h"

namespace Vantorin {

class Transform;

// Steers an object that carries a "Light" and a "Model": moves it towards
// target_ (closing the gap at a rate of 5 a second), turns it so that its
// +z axis (the axis of the light's cone and of the model) points at
// lookAt_, and sets the light's cone and direction and the model's size.
// Nothing is read or written to data files; target_ and lookAt_ start at
// the origin and are set by code.
class Spotlight : public Component {
public:
    static constexpr const char* kTypeName = "Spotlight";

    ~Spotlight() override;

    void Serialize(Stream&) override {}
    void Deserialize(Stream&) override {}
    void Initialize() override;
    // Step by the core's frame time.
    void Update() override;
    void Step(float frameTime);

    // The most recently initialized spotlight (null once it is gone).
    static Spotlight* GetLatest();

    Vector3 target_;
    Vector3 lookAt_;

private:
    Transform* transform_ = nullptr;
};

}  // namespace Vantorin
