#include "flow/ShowcaseScreen.h"

#include "core/Factory.h"
#include "core/GameObject.h"
#include "rendering/Graphics.h"
#include "rendering/Model.h"
#include "rendering/Spotlight.h"

namespace Vantorin {

namespace {

constexpr float kDimmedLight = 0.55f;

}  // namespace

void ShowcaseScreen::Initialize() {
    // The white light from the camera fills the light map almost to full
    // light on every face the camera sees: dimmed, the level's point light
    // and spotlight have room to show their colours.
    if (Graphics::Exists())
        if (Light* light = Graphics::Instance()->GetDefaultLight())
            light->intensity_ = kDimmedLight;
    if (!Factory::Exists()) return;
    LoadLevelFile();
    // The spotlight glides in from where the level put it and looks at the
    // middle of the scene.
    // Its cone is seen only by its light: the model the spotlight stretches
    // to its reach stays hidden.
    if (Spotlight* spotlight = Spotlight::GetLatest()) {
        spotlight->target_ = Vector3(260.0f, 140.0f, -160.0f);
        spotlight->lookAt_ = Vector3(60.0f, -40.0f, 0.0f);
        if (GameObject* owner = spotlight->GetOwner())
            if (Model* cone = owner->GetComponent<Model>()) cone->visible_ = false;
    }
}

void ShowcaseScreen::Free() {
    EndLevel();
    if (Graphics::Exists())
        if (Light* light = Graphics::Instance()->GetDefaultLight()) light->intensity_ = 1.0f;
}

}  // namespace Vantorin
