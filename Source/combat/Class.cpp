/*
 * Detaches abilities from their controls and their list; the destructor repeats this until the
 * list is empty.
 */
#include "combat/Class.h"

namespace Vantorin {

Class::~Class() {
    while (!abilities_.Empty()) Release(*abilities_.Begin());
}

void Class::Release(Ability& ability) {
    ability.Unregister();
    // An ability not on this list is only unregistered.
    if (ability.GetList() == &abilities_) abilities_.Remove(&ability);
}

}  // namespace Vantorin
