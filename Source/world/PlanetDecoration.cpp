/*
 * Creates a decoration's object and looks up its three components once, so the per-frame Live
 * getters need only a handle check, not a component search.
 */
#include "world/PlanetDecoration.h"

#include "core/Factory.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "rendering/Model.h"
#include "rendering/Sprite.h"

namespace Vantorin {

void PlanetDecoration::Make(const char* file) {
    object = Factory::Exists() ? Factory::Instance()->CreateObject(file) : Handle<GameObject>();
    GameObject* made = object.Get();
    transform = ComponentOf<Transform>(made);
    sprite = ComponentOf<Sprite>(made);
    model = ComponentOf<Model>(made);
}

}  // namespace Vantorin
