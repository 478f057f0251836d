#include "core/Component.h"

#include "core/GameObject.h"

namespace Vantorin {

void Component::SetResting(bool resting) {
    if (resting == resting_) return;
    // Without an update of its own it is never walked, resting or not.
    if (holder_ != nullptr && hasUpdate_)
        holder_->SetResting(this, resting);
    else
        resting_ = resting;
}

void Component::SetListening(bool listening) {
    if (listening == listening_) return;
    listening_ = listening;
    if (holder_ != nullptr) holder_->HearingChanged();
}

}  // namespace Vantorin
