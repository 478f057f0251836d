#pragma once

#include <cstdint>
#include <vector>

#include "core/Component.h"
#include "core/Vector4.h"

namespace Vantorin {

// Picks a cell of a sprite sheet for the Sprite of the same object: a sheet
// of `rows` animations of up to `columns` cells each. The current cell steps
// right once per frame duration; a looping row starts again after its last
// frame, any other row stops on its last cell until a row is selected again.
//
// Data values, in order: rows, columns, then the number of frames of each
// row. Nothing in the data sets the frame duration or looping: code does,
// through SetFrameDuration and SetLooping. A sheet without rows or columns
// shows the whole texture and never steps.
class Animation2D : public Component {
public:
    static constexpr const char* kTypeName = "Animation2D";

    void Serialize(Stream& stream) override;
    void Deserialize(Stream& stream) override;
    // Shows the first cell of the first row.
    void Initialize() override;
    // Steps at most one cell a frame, by the core's frame time.
    void Update() override;
    // The step itself, for a given frame time.
    void Advance(float frameTime);

    // Shows the first cell of row `row`, not looping. A row the sheet does
    // not have is refused (reported; false).
    bool SelectRow(int32_t row);

    void SetFrameDuration(float seconds) { frameDuration_ = seconds; }
    void SetLooping(bool looping) { looping_ = looping; }
    // Whether the sheet has rows and columns to step through.
    bool HasCells() const { return rows_ > 0.0f && columns_ > 0.0f; }

    // Left u, right u, top v, bottom v.
    Vector4 cell_{0.0f, 1.0f, 0.0f, 1.0f};
    float rows_ = 0.0f;
    float columns_ = 0.0f;
    float frameDuration_ = 0.0f;
    int32_t frame_ = 0;
    int32_t row_ = 0;
    std::vector<int32_t> framesPerRow_;
    float elapsed_ = 0.0f;
    bool looping_ = false;
    bool stopped_ = false;

private:
    bool reportedSheet_ = false;
};

}  // namespace Vantorin
