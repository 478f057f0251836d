#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Vantorin {

class RenderDevice;
class Text;
class VertexBuffer;
class VertexLayout;

// Draws every registered Text once a frame: writes all their letters into one
// shared dynamic vertex buffer (locked once, with discard), then draws each
// visible text's range with the "Text" effect, one draw call a text.
//
// The buffer starts at 4,096 vertices (682 letters) and the batch table at 64
// entries; both grow when a frame needs more, so every text is drawn however
// many there are. The buffer lives in driver memory: Graphics releases it
// when the device is lost and has it made again after a reset.
//
// One manager for the process, created before the entry point runs; texts
// register from their Initialize and leave in their destructors.
class TextManager {
public:
    struct BatchEntry {
        Text* text = nullptr;
        uint32_t firstVertex = 0;
        uint32_t vertexCount = 0;
    };

    static TextManager& Instance();

    // Makes the vertex buffer and its layout on the device. False, with a
    // report, when the buffer cannot be made (no text is drawn then).
    bool Initialize(RenderDevice* device);
    // Gives the buffer back (device lost, or the device is going away).
    void Release();

    void Add(Text* text);
    // Removes the first entry of the text.
    void Remove(Text* text);

    // Every text at once: Fill, then each visible text's range.
    void DrawAll();
    // The frame's text pass in two halves, for drawing texts layer by layer
    // between the sprites: the letters of every text into the buffer (false
    // when there is nothing to draw), then the visible texts of one layer.
    bool Fill();
    void DrawLayer(int32_t layer);

    // What the last DrawAll did, for the frame counters and tests.
    const std::vector<BatchEntry>& GetBatches() const { return batches_; }
    uint32_t GetLockCount() const { return lockCount_; }
    uint32_t GetBufferVertices() const;
    // DrawAll's fill, kept apart so it can be measured without a device:
    // the batch table of the texts with letters (returns the frame's vertex
    // count), then every entry's vertices written from `target` on.
    uint32_t BuildBatches();
    void FillBatches(void* target);

    static constexpr uint32_t kVertexSize = 24;
    static constexpr uint32_t kInitialVertices = 4096;
    static constexpr uint32_t kInitialBatches = 64;

private:
    TextManager() = default;
    bool GrowBuffer(uint32_t vertices);

    std::vector<Text*> texts_;
    std::vector<BatchEntry> batches_;
    RenderDevice* device_ = nullptr;
    std::unique_ptr<VertexBuffer> buffer_;
    std::unique_ptr<VertexLayout> layout_;
    uint32_t lockCount_ = 0;
    // The buffer holds this frame's letters.
    bool filled_ = false;
};

}  // namespace Vantorin
