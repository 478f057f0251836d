#include "rendering/Animation2D.h"

#include "core/Assert.h"
#include "core/Core.h"
#include "core/Stream.h"

namespace Vantorin {

namespace {

// More rows than any sheet has: a count beyond it is a broken file, and
// reading stops there rather than looping over a huge number.
constexpr float kMaxRows = 4096.0f;

// Sums of 1 / columns do not always reach exactly 1 in floats (10 columns
// end at 0.9999999): the last cell is the one whose right edge is within
// this of 1.
constexpr float kEdgeTolerance = 1e-4f;

}  // namespace

void Animation2D::Serialize(Stream& stream) {
    stream.Write("[Rows]").Write(rows_).Write("[Columns]").Write(columns_).Write("\n");
    stream.Write("[FramesPerRow]");
    for (int32_t frames : framesPerRow_) stream.Write(frames);
    stream.Write("\n");
}

void Animation2D::Deserialize(Stream& stream) {
    stream.Read(rows_).Read(columns_);
    framesPerRow_.clear();
    if (!(rows_ <= kMaxRows)) {
        LogError("Animation2D \"%s\": %g rows is not a sheet; none are read.",
                 stream.GetName().c_str(), double(rows_));
        rows_ = 0.0f;
    }
    while (float(framesPerRow_.size()) < rows_ && stream.IsGood()) {
        int frames = 0;
        stream.Read(frames);
        framesPerRow_.push_back(frames);
    }
}

void Animation2D::Initialize() {
    if (!HasCells()) {
        if (!reportedSheet_) {
            reportedSheet_ = true;
            LogError("Animation2D \"%s\" has %g rows and %g columns: the whole texture is shown.",
                     dataFile_.c_str(), double(rows_), double(columns_));
        }
        cell_ = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
        return;
    }
    cell_ = Vector4(0.0f, 1.0f / columns_, 0.0f, 1.0f / rows_);
}

bool Animation2D::SelectRow(int32_t row) {
    if (!HasCells() || row < 0 || float(row) >= rows_ || size_t(row) >= framesPerRow_.size()) {
        LogError("Animation2D \"%s\": row %d is not on the sheet (%g rows, %zu described).",
                 dataFile_.c_str(), int(row), double(rows_), framesPerRow_.size());
        return false;
    }
    row_ = row;
    frame_ = 0;
    looping_ = false;
    stopped_ = false;
    cell_ = Vector4(0.0f, 1.0f / columns_, float(row) / rows_, float(row + 1) / rows_);
    return true;
}

void Animation2D::Update() {
    Advance(Core::Exists() ? Core::Instance()->GetDt() : 0.0f);
}

void Animation2D::Advance(float frameTime) {
    if (frameDuration_ <= 0.0f) return;
    elapsed_ += frameTime;
    if (elapsed_ < frameDuration_) return;
    // One step a frame at most, however long the frame was.
    elapsed_ -= frameDuration_;
    if (stopped_ || !HasCells()) return;
    const int32_t frames = size_t(row_) < framesPerRow_.size() ? framesPerRow_[size_t(row_)] : 0;
    if (frames <= 0) return;

    const float step = 1.0f / columns_;
    if (cell_.y >= 1.0f - kEdgeTolerance) {
        cell_.x = 0.0f;
        cell_.y = step;
    } else {
        cell_.x = cell_.y;
        cell_.y += step;
    }
    if (frame_ == frames - 1) {
        frame_ = 0;
        cell_.x = 0.0f;
        cell_.y = step;
    } else if (frame_ == frames - 2 && !looping_) {
        stopped_ = true;
    } else {
        ++frame_;
    }
}

}  // namespace Vantorin
