#pragma once

#include <cstdint>

namespace Vantorin {

// Model data shared by reference count: a mesh, a skeleton or an animation.
// The creator holds the first reference; the last Release deletes the asset.
// Assets live on the ordinary heap, not in the engine pools.
class Asset {
public:
    Asset() = default;
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    // Returns the new count.
    virtual int AddRef();
    // Returns the new count; at 0 the asset is gone.
    virtual int Release();

    int GetReferenceCount() const { return references_; }

private:
    int32_t references_ = 1;
};

}  // namespace Vantorin
