#pragma once

// A generator's canvas that also writes words, rasterised from a TrueType
// font with stb_truetype.

#include <stb_truetype.h>

#include <vector>

#include "Procedural.h"
#include "Shapes.h"

namespace Lettering {

using Procedural::Colour;

// A canvas that also writes words.
class Picture : public Shapes::Canvas {
public:
    Picture(int width, int height) : Canvas(uint32_t(width), uint32_t(height)) {}

    // The word with its left edge at `left` and its baseline at `baseline`,
    // `height` pixels from ascent to descent, letters `gap` pixels apart.
    void Word(const stbtt_fontinfo& font, const char* word, float left, float baseline,
              float height, float gap, const Colour& c) {
        const float scale = stbtt_ScaleForPixelHeight(&font, height);
        float pen = left;
        for (const char* letter = word; *letter != '\0'; ++letter) {
            int x0, y0, x1, y1;
            stbtt_GetCodepointBitmapBox(&font, *letter, scale, scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0) {
                std::vector<unsigned char> glyph(size_t(w) * size_t(h));
                stbtt_MakeCodepointBitmap(&font, glyph.data(), w, h, w, scale, scale, *letter);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        Blend(int(pen) + x0 + x, int(baseline) + y0 + y, c,
                              float(glyph[size_t(y) * size_t(w) + size_t(x)]) / 255.0f);
            }
            int advance, bearing;
            stbtt_GetCodepointHMetrics(&font, *letter, &advance, &bearing);
            pen += float(advance) * scale + gap;
        }
    }

    // The width Word would give the same word.
    static float WordWidth(const stbtt_fontinfo& font, const char* word, float height, float gap) {
        const float scale = stbtt_ScaleForPixelHeight(&font, height);
        float width = 0.0f;
        for (const char* letter = word; *letter != '\0'; ++letter) {
            int advance, bearing;
            stbtt_GetCodepointHMetrics(&font, *letter, &advance, &bearing);
            width += float(advance) * scale + (letter[1] != '\0' ? gap : 0.0f);
        }
        return width;
    }
};

}  // namespace Lettering
