#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "rendering/Renderable.h"

namespace Vantorin {

class Texture;
class Transform;

// A model that shows a render-target surface of its own as its texture (an
// in-world screen). Initialize asks Graphics for the surface and enters the
// model in the process-wide table under its render-target name (a later
// model of the same name takes the entry; destroying a model erases the
// entry of its name). Draw shows the model with the surface, then fills the
// surface with the clear colour. No frame pass draws render-target models
// yet: the component offers Draw for whoever renders into the screens.
//
// Data: "[ModelName]" name, "[RenderTargetName]" name, "[Size]" s,
// "[Color]" r , g , b , a, "[TexSize]" width , height. The names are free
// texts (Stream::WriteText).
class RtModel : public Renderable {
public:
    static constexpr const char* kTypeName = "RtModel";
    // The largest side of a surface: a larger one shows no more than the
    // screen it is seen on and costs 64 MiB at this size. A larger
    // "[TexSize]" is reported and made this size (the value stays as read).
    static constexpr float kMostTexSize = 4096.0f;

    using Table = std::unordered_map<std::string, RtModel*>;

    RtModel() = default;
    ~RtModel() override;

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    void Initialize() override;
    virtual void Draw();

    // The texture of this model's surface; null when it has none.
    Texture* GetSurfaceTexture() const;
    static Table& GetTable();

    Transform* transform_ = nullptr;
    std::string renderTargetName_;
    std::string modelName_;
    Vector4 color_{1.0f, 1.0f, 1.0f, 1.0f};
    // Channels in 0..1; the surface is filled with it (opaque) after a draw.
    Vector3 clearColor_;
    float size_ = 0.0f;
    Vector2 texSize_;
    // Position in Graphics' surface list; -1 without a surface.
    int32_t surfaceId_ = -1;
    bool visible_ = true;

private:
    bool registered_ = false;
    bool reportedDraw_ = false;
};

}  // namespace Vantorin
