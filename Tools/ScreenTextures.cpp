// Writes the textures of the on-screen notices into <assets>/Textures/:
// announcerspeechbubble.dds (a white rounded speech bubble with a dark
// outline and a tail pointing left, down to the announcer), announcer.dds
// (the announcer: a round-headed robot with a headset), newplanet.dds (the
// pop-up over a newly found planet: a gold ring around an exclamation mark)
// and black.dds (plain opaque black, for fades).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "AssetFolder.h"
#include "DdsWriter.h"
#include "Procedural.h"

namespace {

using DdsWriter::Pixels;
using Procedural::Colour;

float Circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

// Signed distance to a box with rounded corners of radius r.
float RoundedBox(float x, float y, float left, float top, float right, float bottom, float r) {
    const float qx = std::fabs(x - (left + right) * 0.5f) - ((right - left) * 0.5f - r);
    const float qy = std::fabs(y - (top + bottom) * 0.5f) - ((bottom - top) * 0.5f - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    const float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - r;
}

// The distance to the triangle (a, b, c) by its three edges, negative inside
// whichever way round the corners go.
float Triangle(float x, float y, const float a[2], const float b[2], const float c[2]) {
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

    // Blends the colour over the pixel with `cover` (0 to 1) of its alpha.
    void Blend(uint32_t x, uint32_t y, const Colour& c, float cover) {
        const float a = std::clamp(c.a * cover, 0.0f, 1.0f);
        if (a <= 0.0f) return;
        uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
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

Pixels Bubble(uint32_t width, uint32_t height) {
    Canvas canvas(width, height);
    const Colour outline{0.1f, 0.1f, 0.15f, 1.0f};
    const Colour paper{1.0f, 1.0f, 0.97f, 1.0f};
    const float w = float(width), h = float(height);
    const float left = w * 0.06f, top = h * 0.08f, right = w * 0.98f, bottom = h * 0.8f;
    const float tailA[2] = {left + w * 0.04f, bottom - 8.0f};
    const float tailB[2] = {left + w * 0.12f, bottom - 8.0f};
    const float tailC[2] = {2.0f, h - 3.0f};
    const float border = 5.0f;
    const auto bubble = [&](float x, float y) {
        return std::min(RoundedBox(x, y, left, top, right, bottom, h * 0.22f),
                        Triangle(x, y, tailA, tailC, tailB));
    };
    canvas.Fill(outline, [&](float x, float y) { return bubble(x, y) - border; });
    canvas.Fill(paper, bubble);
    return canvas.pixels_;
}

Pixels Announcer(uint32_t size) {
    Canvas canvas(size, size);
    const float s = float(size);
    const Colour dark{0.12f, 0.14f, 0.2f, 1.0f};
    const Colour body{0.35f, 0.55f, 0.85f, 1.0f};
    const Colour face{0.85f, 0.92f, 1.0f, 1.0f};
    const Colour eye{0.1f, 0.9f, 0.6f, 1.0f};
    const Colour mouth{0.95f, 0.45f, 0.3f, 1.0f};
    // Shoulders, then the head with its outline, headset and face.
    canvas.FillBox(dark, s * 0.14f, s * 0.7f, s * 0.86f, s * 1.1f, s * 0.14f, 3.0f);
    canvas.FillBox(body, s * 0.14f, s * 0.7f, s * 0.86f, s * 1.1f, s * 0.14f);
    canvas.FillCircle(dark, s * 0.5f, s * 0.42f, s * 0.33f);
    canvas.FillCircle(body, s * 0.5f, s * 0.42f, s * 0.3f);
    canvas.FillBox(face, s * 0.3f, s * 0.3f, s * 0.7f, s * 0.58f, s * 0.08f);
    canvas.FillCircle(eye, s * 0.41f, s * 0.4f, s * 0.045f);
    canvas.FillCircle(eye, s * 0.59f, s * 0.4f, s * 0.045f);
    canvas.FillBox(mouth, s * 0.42f, s * 0.49f, s * 0.58f, s * 0.53f, s * 0.02f);
    // The headset: ear pieces and the microphone arm.
    canvas.FillCircle(dark, s * 0.2f, s * 0.44f, s * 0.07f);
    canvas.FillCircle(dark, s * 0.8f, s * 0.44f, s * 0.07f);
    canvas.FillBox(dark, s * 0.2f, s * 0.55f, s * 0.42f, s * 0.59f, s * 0.02f);
    canvas.FillCircle(mouth, s * 0.42f, s * 0.57f, s * 0.035f);
    return canvas.pixels_;
}

Pixels Notice(uint32_t size) {
    Canvas canvas(size, size);
    const float s = float(size);
    const Colour gold{1.0f, 0.8f, 0.2f, 1.0f};
    const Colour glow{1.0f, 0.95f, 0.6f, 0.35f};
    const Colour mark{1.0f, 1.0f, 1.0f, 1.0f};
    canvas.FillCircle(glow, s * 0.5f, s * 0.5f, s * 0.47f);
    canvas.Fill(gold, [&](float x, float y) {
        return std::fabs(Circle(x, y, s * 0.5f, s * 0.5f, s * 0.4f)) - s * 0.04f;
    });
    canvas.FillBox(mark, s * 0.45f, s * 0.24f, s * 0.55f, s * 0.6f, s * 0.05f);
    canvas.FillCircle(mark, s * 0.5f, s * 0.71f, s * 0.055f);
    return canvas.pixels_;
}

Pixels Black(uint32_t size) {
    Pixels pixels(size_t(size) * size * 4, 0);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    const AssetFolder folder("screen_textures", argc, argv, {"Textures"});
    if (!folder.IsOpen()) return 2;
    bool ok = folder.WriteTexture("Textures/announcerspeechbubble.dds", 512, 128, Bubble(512, 128));
    ok = folder.WriteTexture("Textures/announcer.dds", 128, 128, Announcer(128)) && ok;
    ok = folder.WriteTexture("Textures/newplanet.dds", 128, 128, Notice(128)) && ok;
    ok = folder.WriteTexture("Textures/black.dds", 8, 8, Black(8)) && ok;
    return ok ? 0 : 1;
}
