#include "combat/PlayerHud.h"

#include <algorithm>

#include "combat/Competitor.h"
#include "combat/Player.h"

namespace Vantorin {

void PlayerHud::Initialize() {
    player_ = owner_ ? owner_->GetComponent<Player>() : nullptr;
    competitor_ = owner_ ? owner_->GetComponent<Competitor>() : nullptr;
}

void PlayerHud::RemoveItem(uint32_t objectId) {
    auto found = std::find_if(
        items_.begin(), items_.end(),
        [objectId](const Handle<GameObject>& item) { return item.GetId() == objectId; });
    if (found != items_.end()) items_.erase(found);
}

}  // namespace Vantorin
