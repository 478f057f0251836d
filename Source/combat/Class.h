#pragma once

#include "combat/Ability.h"
#include "core/Component.h"
#include "core/IntrusiveList.h"

namespace Vantorin {

// A component that owns a list of abilities, each bound to a control (a
// fighter's kit: Thruster). The abilities themselves are members of the
// subclass; the list only links them. Reading, writing and initializing are
// the subclass's; it has no per-frame update.
class Class : public Component {
public:
    // Unregisters and unlinks every ability still listed.
    ~Class() override;

    const IntrusiveList<Ability>& GetAbilities() const { return abilities_; }

protected:
    // Unregisters the ability and takes it off the list: a subclass calls it
    // for each of its member abilities before they are destroyed.
    void Release(Ability& ability);

    IntrusiveList<Ability> abilities_;
};

}  // namespace Vantorin
