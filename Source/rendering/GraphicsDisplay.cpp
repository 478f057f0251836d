// The display modes Graphics offers, and the change of resolution with the
// window and full-screen setting that follow it.

#include "core/Assert.h"
#include "core/Settings.h"
#include "platform/RenderDevice.h"
#include "platform/Window.h"
#include "rendering/Camera.h"
#include "rendering/Graphics.h"

namespace Vantorin {

void Graphics::BuildDisplayModes(const std::vector<DisplaySize>& offered, int windowWidth,
                                 int windowHeight) {
    displayModes_.clear();
    currentMode_ = nullptr;
    for (const DisplaySize& size : offered) {
        displayModes_.emplace_back(size.width, size.height);
        if (currentMode_ == nullptr && size.width == windowWidth && size.height == windowHeight)
            currentMode_ = &displayModes_.back();
    }
    DisplayMode::SortAndMerge(displayModes_);
}

bool Graphics::ChangeResolution(float width, float height, bool fullScreen) {
    Window* window = Singleton<Window>::Instance();
    Settings* settings = Singleton<Settings>::Instance();
    const PresentParameters previous = presentParams_;
    const int previousWidth = window->GetWidth(), previousHeight = window->GetHeight();
    const bool previousFullScreen = settings->GetFullScreen();

    const uint32_t newWidth = WholePixels(width), newHeight = WholePixels(height);
    window->SetSize(int(newWidth), int(newHeight));
    // Only the full-screen choice goes to the settings here; the options
    // screen stores the size itself.
    settings->SetFullScreen(fullScreen);
    presentParams_.windowed = !fullScreen;
    presentParams_.backBufferWidth = newWidth;
    presentParams_.backBufferHeight = newHeight;

    VANTORIN_LOG("Attempting to change Resolutions.");
    OnLostDevice();
    std::string error;
    bool reset = device_->Reset(presentParams_, &error);
    if (reset) {
        OnResetDevice();
        // The size was within the driver's limits; its memory must hold the
        // render targets too, or the device goes back to the old size.
        reset = device_->CheckRenderTargets(&error);
        if (!reset) {
            OnLostDevice();
            std::string backError;
            const bool back = device_->Reset(previous, &backError);
            VANTORIN_ASSERT(AssertError, !back, "Could not return to the old resolution. %s",
                            backError.c_str());
        }
    }
    if (!reset) {
        VANTORIN_ASSERT(AssertError, !reset, "Could not change Resolutions. %s", error.c_str());
        // The device kept or took back its old buffers: the window and the
        // settings follow it.
        presentParams_ = previous;
        window->SetSize(previousWidth, previousHeight);
        settings->SetFullScreen(previousFullScreen);
        OnResetDevice();
    }
    // The active camera's viewport follows the back buffer; its aspect ratio
    // follows by itself with its next projection.
    if (reset && activeCamera_ != nullptr) activeCamera_->SetViewportSize(newWidth, newHeight);
    if (reset) VANTORIN_LOG("Resolution Change Successful.");
    return reset;
}

}  // namespace Vantorin
