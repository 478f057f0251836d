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
    static bool SavePng(RenderDevice& device, RenderSurface* surface, const std::string& path);
    static bool SaveBackBuffer(RenderDevice& device, const std::string& path);
};

}  // namespace Vantorin
