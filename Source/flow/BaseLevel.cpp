/*
 * Holds the steps that level states share: bringing assets in, loading the level file and clearing
 * up at the end. Each step passes over a singleton that does not exist.
 */
#include "flow/BaseLevel.h"

#include "core/Assert.h"
#include "core/Factory.h"
#include "core/GameObject.h"
#include "flow/GameLogic.h"
#include "rendering/Graphics.h"

namespace Vantorin {

void BaseLevel::LoadAssets() {
    if (!Graphics::Exists()) return;
    Graphics* graphics = Graphics::Instance();
    graphics->LoadAssets();
    if (GameObject* loading = graphics->loadingObject_.Get()) loading->Destroy();
}

bool BaseLevel::LoadLevelFile() const {
    // No factory gives false without a report; only a failed load is logged.
    if (!Factory::Exists()) return false;
    if (Factory::Instance()->LoadLevel(GetLevelFile())) return true;
    LogError("The level %s could not be loaded.", GetLevelFile().c_str());
    return false;
}

void BaseLevel::EndLevel() {
    if (Factory::Exists()) Factory::Instance()->DestroyAll();
    if (GameLogic::Exists()) GameLogic::Instance()->ClearLevelRegistries();
}

}  // namespace Vantorin
