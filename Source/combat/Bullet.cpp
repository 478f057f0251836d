#include "combat/Bullet.h"

#include "core/Factory.h"

namespace Vantorin {

void Bullet::Launch(float, const Vector3&, uint32_t) {}

Bullet* Bullet::Of(const GameObject* object) {
    if (object == nullptr) return nullptr;
    for (const auto& pair : object->GetComponents())
        if (auto* bullet = dynamic_cast<Bullet*>(pair.second)) return bullet;
    return nullptr;
}

Handle<GameObject> Bullet::HandleOf(uint32_t id) {
    GameObject* object = Factory::Exists() ? Factory::Instance()->Find(id) : nullptr;
    return Handle<GameObject>(id, object);
}

}  // namespace Vantorin
