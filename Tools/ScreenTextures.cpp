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
#include "Shapes.h"

namespace {

using DdsWriter::Pixels;
using Procedural::Colour;
using Shapes::Canvas;
using Shapes::Circle;
using Shapes::RoundedBox;
using Shapes::Triangle;

Pixels Bubble(uint32_t width, uint32_t height) {
    Canvas canvas(width, height);
    const Colour outline{0.1f, 0.1f, 0.15f, 1.0f};
    const Colour paper{1.0f, 1.0f, 0.97f, 1.0f};
    const float w = float(width), h = float(height);
    // The announcer (Source/world/AnnouncerList.cpp) centres its lines
    // between top and bottom and keeps them short of the right edge: move
    // them together.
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
