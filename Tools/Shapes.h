#pragma once

// A picture the generators draw into with signed-distance shapes: each
// shape is a function giving a pixel centre's distance to its edge
// (negative inside), filled with one pixel of smoothed edge and blended
// over what is there. Rows from the top, four 8-bit channels a pixel.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "DdsWriter.h"
#include "Procedural.h"

namespace Shapes {

using DdsWriter::Pixels;
using Procedural::Colour;

inline float Circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

// Signed distance to a box with rounded corners of radius r.
inline float RoundedBox(float x, float y, float left, float top, float right, float bottom,
                        float r) {
    const float qx = std::fabs(x - (left + right) * 0.5f) - ((right - left) * 0.5f - r);
    const float qy = std::fabs(y - (top + bottom) * 0.5f) - ((bottom - top) * 0.5f - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    const float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - r;
}

// The distance to the triangle (a, b, c) by its three edges, negative inside
// whichever way round the corners go.
inline float Triangle(float x, float y, const float a[2], const float b[2], const float c[2]) {
    const float* corners[3] = {a, b, c};
    float worst = -1e9f;
    for (int i = 0; i < 3; ++i) {
        const float* p = corners[i];
        const float* q = corners[(i + 1) % 3];
        const float* opposite = corners[(i + 2) % 3];
        const float ex = q[0] - p[0], ey = q[1] - p[1];
        const float length = std::hypot(ex, ey);
        const float side = (opposite[0] - p[0]) * ey - (opposite[1] - p[1]) * ex;
        const float d = ((x - p[0]) * ey - (y - p[1]) * ex) / length;
        worst = std::max(worst, side > 0.0f ? -d : d);
    }
    return worst;
}

class Canvas {
public:
    Canvas(uint32_t width, uint32_t height)
        : width_(width), height_(height), pixels_(size_t(width) * height * 4, 0) {}

    // Blends the colour over the pixel with `cover` (0 to 1) of its alpha;
    // nothing for a pixel outside the picture.
    void Blend(int64_t x, int64_t y, const Colour& c, float cover) {
        if (x < 0 || y < 0 || x >= int64_t(width_) || y >= int64_t(height_)) return;
        const float a = std::clamp(c.a * cover, 0.0f, 1.0f);
        if (a <= 0.0f) return;
        uint8_t* p = &pixels_[(size_t(y) * width_ + size_t(x)) * 4];
        const float under = float(p[3]) / 255.0f;
        const float out = a + under * (1.0f - a);
        const float channels[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i) {
            const float below = float(p[i]) / 255.0f;
            const float mixed = (channels[i] * a + below * under * (1.0f - a)) / out;
            p[i] = uint8_t(std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255.0f));
        }
        p[3] = uint8_t(std::lround(out * 255.0f));
    }

    // Fills every pixel whose centre has a signed distance below 0 to the
    // shape, smoothing one pixel of edge.
    template <class Distance>
    void Fill(const Colour& c, Distance distance) {
        for (uint32_t y = 0; y < height_; ++y)
            for (uint32_t x = 0; x < width_; ++x) {
                const float d = distance(float(x) + 0.5f, float(y) + 0.5f);
                Blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
            }
    }

    void FillCircle(const Colour& c, float cx, float cy, float r) {
        Fill(c, [&](float x, float y) { return Circle(x, y, cx, cy, r); });
    }

    // Fills a rounded box grown by `grow` pixels all round, as an outline
    // drawn under the box itself.
    void FillBox(const Colour& c, float left, float top, float right, float bottom, float r,
                 float grow = 0.0f) {
        Fill(c, [&](float x, float y) {
            return RoundedBox(x, y, left, top, right, bottom, r) - grow;
        });
    }

    uint32_t width_, height_;
    Pixels pixels_;
};

}  // namespace Shapes
