#pragma once

#include <string>

namespace Vantorin {

class RenderDevice;
class RenderSurface;

// Writes what a surface holds to a PNG file, so tests and people can look at
// frames. Read the back buffer after the frame is drawn and before the next
// one starts.
class FrameCapture {
public:
    // With `opaque` every pixel's alpha is written as 255.
    static bool SavePng(RenderDevice& device, RenderSurface* surface, const std::string& path,
                        bool opaque = false);
    // The picture as the window shows it: opaque.
    static bool SaveBackBuffer(RenderDevice& device, const std::string& path);
};

}  // namespace Vantorin
