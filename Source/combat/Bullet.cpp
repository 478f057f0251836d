#include "combat/Bullet.h"

#include "core/Factory.h"

namespace Vantorin {

void Bullet::Launch(float, const Vector3&, uint32_t) {}

Handle<GameObject> Bullet::HandleOf(uint32_t id) {
    // Without a factory the handle still carries the id, but with a null object.
    GameObject* object = Factory::Exists() ? Factory::Instance()->Find(id) : nullptr;
    return Handle<GameObject>(id, object);
}

}  // namespace Vantorin
