/*
 * Gathers the letters of the registered texts into one vertex buffer and draws them range by
 * range. Fill builds the batch table, grows the buffer if needed and writes the vertices under a
 * single lock; DrawLayer or DrawAll then draws from the ranges in that table. The table and the
 * buffer must describe the same fill, so DrawLayer relies on a successful Fill earlier in the
 * frame, while DrawAll runs its own.
 */
#include "rendering/TextManager.h"

#include <algorithm>

#include "core/Assert.h"
#include "platform/GpuBuffer.h"
#include "platform/RenderDevice.h"
#include "platform/VertexLayout.h"
#include "rendering/Text.h"

namespace Vantorin {

TextManager& TextManager::Instance() {
    static TextManager manager;
    return manager;
}

bool TextManager::Initialize(RenderDevice* device) {
    device_ = device;
    using Type = VertexElementType;
    using Usage = VertexUsage;
    // The offsets follow the vertex: three floats end at byte 12, two more at 20, and the
    // four-byte colour ends at 24, which is kVertexSize.
    layout_ = std::make_unique<VertexLayout>(
        std::vector<VertexElement>{{0, 0, Type::Float3, Usage::Position, 0},
                                   {0, 12, Type::Float2, Usage::TexCoord, 0},
                                   {0, 20, Type::Color, Usage::Color, 0}});
    buffer_.reset();
    return GrowBuffer(kInitialVertices);
}

bool TextManager::GrowBuffer(uint32_t vertices) {
    if (device_ == nullptr) return false;
    // The old contents are not carried over, so growth has to come before the vertices are
    // written. After a failure the buffer is null and Fill returns false.
    buffer_ = device_->CreateVertexBuffer(vertices * kVertexSize, true);
    VANTORIN_ASSERT(AssertError, buffer_ == nullptr,
                    "Could not create Text Manager Vertex Buffer.");
    return buffer_ != nullptr;
}

void TextManager::Release() {
    buffer_.reset();
    layout_.reset();
    device_ = nullptr;
}

uint32_t TextManager::GetBufferVertices() const {
    return buffer_ != nullptr ? buffer_->GetSize() / kVertexSize : 0;
}

void TextManager::Add(Text* text) {
    texts_.push_back(text);
}

void TextManager::Remove(Text* text) {
    auto found = std::find(texts_.begin(), texts_.end(), text);
    // Erasing in place keeps the registration order of the others, which is also their drawing
    // order.
    if (found != texts_.end()) texts_.erase(found);
}

uint32_t TextManager::BuildBatches() {
    batches_.clear();
    if (batches_.capacity() < kInitialBatches) batches_.reserve(kInitialBatches);
    uint32_t total = 0;
    for (Text* text : texts_) {
        if (text->GetLetters().empty()) continue;
        // Hidden texts get a range as well, since visibility is tested when drawing. A first text
        // of 10 letters takes vertices 0 to 59 and the next starts at 60.
        const uint32_t count = text->DrawnLetterCount() * 6;
        batches_.push_back(BatchEntry{text, total, count});
        total += count;
    }
    return total;
}

void TextManager::FillBatches(void* target) {
    TextVertex* write = static_cast<TextVertex*>(target);
    // FillVertices moves `write` on, so an entry lands at its firstVertex as long as those before
    // it wrote their full count.
    for (const BatchEntry& entry : batches_) entry.text->FillVertices(write, entry.vertexCount);
}

bool TextManager::Fill() {
    // Cleared first, so that an early return leaves DrawLayer with nothing to draw.
    filled_ = false;
    if (texts_.empty() || device_ == nullptr || buffer_ == nullptr) return false;
    const uint32_t total = BuildBatches();
    if (total == 0) return false;
    // For example, 900 letters need 5,400 vertices, and a buffer of 4,096 becomes one of 8,192.
    if (total > GetBufferVertices()) {
        // A frame with more letters than ever before: the buffer grows to the
        // next power of two, so growth happens only a few times in a run.
        uint32_t vertices = GetBufferVertices();
        while (vertices < total) vertices *= 2;
        if (!GrowBuffer(vertices)) return false;
    }
    // Discard lets the driver hand out fresh memory instead of waiting for draws that still read
    // the old contents.
    void* target = buffer_->Lock(0, total * kVertexSize, LockDiscard);
    ++lockCount_;
    if (target == nullptr) return false;
    FillBatches(target);
    buffer_->Unlock();
    filled_ = true;
    return true;
}

void TextManager::DrawLayer(int32_t layer) {
    if (!filled_) return;
    // Sprites drawn since the fill set streams of their own.
    device_->SetStreamSource(0, buffer_.get(), 0, kVertexSize);
    device_->SetVertexLayout(layout_.get());
    for (const BatchEntry& entry : batches_)
        if (entry.text->visible_ && entry.text->layer_ == layer)
            entry.text->Render(entry.firstVertex, entry.vertexCount);
}

void TextManager::DrawAll() {
    if (!Fill()) return;
    device_->SetStreamSource(0, buffer_.get(), 0, kVertexSize);
    device_->SetVertexLayout(layout_.get());
    // Layers play no part here: texts are drawn in the order they registered.
    for (const BatchEntry& entry : batches_)
        if (entry.text->visible_) entry.text->Render(entry.firstVertex, entry.vertexCount);
}

}  // namespace Vantorin
