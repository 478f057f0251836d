/*
 * Allocates, fills and deletes the OpenGL object behind flat and cube textures. The constructor
 * reserves every level, Upload then replaces the pixels of one level, and GenerateMipLevels
 * derives the rest from level 0. A name_ of zero means there is no GL object, and uploads, mip
 * generation and release all check for it first. Surface needs no GL object: it hands out views of
 * single levels that the texture owns.
 */
#include "platform/BaseTexture.h"

#include <epoxy/gl.h>

#include "platform/RenderDevice.h"

namespace Vantorin {

namespace {

// Uploads bind on a unit no effect uses, so they never disturb the
// textures bound for drawing.
constexpr unsigned kUploadUnit = 31;

GLenum BindTarget(TextureKind kind) {
    return kind == TextureKind::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Both formats take four bytes per texel; `layout` and `type` describe the caller's pixels,
// `internal` the storage on the GPU.
void FormatOf(TextureFormat format, GLint& internal, GLenum& layout, GLenum& type) {
    if (format == TextureFormat::R32Float) {
        internal = GL_R32F;
        layout = GL_RED;
        type = GL_FLOAT;
    } else {
        internal = GL_RGBA8;
        layout = GL_RGBA;
        type = GL_UNSIGNED_BYTE;
    }
}

}  // namespace

TextureFormat RenderSurface::GetFormat() const {
    return texture_->GetFormat();
}

// Halves each side, rounding down and holding at 1, until both are 1: 5 x 3 goes to 2 x 1, then 1
// x 1, so 3 levels.
unsigned BaseTexture::FullChainLength(uint32_t width, uint32_t height) {
    unsigned levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

BaseTexture::BaseTexture(RenderDevice* device, TextureKind kind, uint32_t width, uint32_t height,
                         unsigned levels, TextureFormat format, TextureUsage usage)
    : GpuResource(device),
      kind_(kind),
      format_(format),
      usage_(usage),
      width_(width),
      height_(height) {
    unsigned full = FullChainLength(width, height);
    // Zero asks for the full chain, and a count beyond it is cut: 256 x 64 never gets more than 9
    // levels.
    levels_ = (levels == 0 || levels > full) ? full : levels;
    // Without a device the sizes and level count still hold, but name_ stays zero.
    if (device == nullptr) return;

    GLint internal;
    GLenum layout, type;
    FormatOf(format, internal, layout, type);
    GLenum target = BindTarget(kind);
    glGenTextures(1, &name_);
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    glBindTexture(target, name_);
    // Storage for every level up front keeps the texture complete for any
    // filtering, whichever levels are filled later.
    for (unsigned level = 0; level < levels_; ++level) {
        GLsizei w = LevelSize(width, level), h = LevelSize(height, level);
        if (kind == TextureKind::Cube) {
            for (unsigned face = 0; face < 6; ++face)
                glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, internal, w, h, 0,
                             layout, type, nullptr);
        } else {
            glTexImage2D(GL_TEXTURE_2D, level, internal, w, h, 0, layout, type, nullptr);
        }
    }
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // OpenGL's default maximum level is far higher, so a shortened chain would count as incomplete
    // under mipmap filtering without this.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels_ - 1);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                    levels_ > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(target, 0);
}

BaseTexture::~BaseTexture() {
    ReleaseGpu();
}

void BaseTexture::ReleaseGpu() {
    if (name_ == 0) return;
    // The device is told while name_ still holds the texture's name; zeroing it afterwards makes a
    // second call do nothing.
    if (GetDevice() != nullptr) GetDevice()->ForgetTexture(this);
    glDeleteTextures(1, &name_);
    name_ = 0;
}

bool BaseTexture::Upload(unsigned target, unsigned level, const void* pixels) {
    if (name_ == 0 || level >= levels_ || pixels == nullptr) return false;
    GLint internal;
    GLenum layout, type;
    FormatOf(format_, internal, layout, type);
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    glBindTexture(BindTarget(kind_), name_);
    // Rows are read without padding. With an alignment of 8 left set elsewhere, an odd width would
    // be read 4 bytes too far per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(target, level, 0, 0, LevelSize(width_, level), LevelSize(height_, level),
                    layout, type, pixels);
    glBindTexture(BindTarget(kind_), 0);
    return true;
}

void BaseTexture::GenerateMipLevels() {
    if (name_ == 0 || levels_ < 2) return;
    glActiveTexture(GL_TEXTURE0 + kUploadUnit);
    glBindTexture(BindTarget(kind_), name_);
    glGenerateMipmap(BindTarget(kind_));
    glBindTexture(BindTarget(kind_), 0);
}

// Creates the surface of a slot on first use and returns the same one afterwards, ignoring later
// targets and levels, so each face and level pair needs its own slot. Growing the vector moves
// only the owning pointers, so surfaces handed out earlier stay valid as long as the texture.
RenderSurface* BaseTexture::Surface(unsigned slot, unsigned target, unsigned level) {
    if (level >= levels_) return nullptr;
    if (surfaces_.size() <= slot) surfaces_.resize(slot + 1);
    if (!surfaces_[slot])
        surfaces_[slot].reset(new RenderSurface(this, target, level, LevelSize(width_, level),
                                                LevelSize(height_, level)));
    return surfaces_[slot].get();
}

}  // namespace Vantorin
