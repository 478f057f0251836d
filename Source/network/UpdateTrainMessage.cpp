/*
 * Registers a train's id, its planet's id and its progress as the message's wire content.
 */
#include "network/UpdateTrainMessage.h"

namespace Vantorin {

UpdateTrainMessage::UpdateTrainMessage()
    : NetworkMessage(MessageType::UpdateTrain, false, 100, 0.2f) {}

void UpdateTrainMessage::InitializeSerialization() {
    if (!BaseInitializeSerialization()) return;
    using Self = UpdateTrainMessage;
    // Only the ids travel; the two handles get no serializer, so reading a message leaves them
    // unset.
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::trainId_, IntegerRange(0, 65535)));
    AddSerialization(new MemberTypeSerializer<Self, int>(&Self::planetId_, IntegerRange(0, 65535)));
    AddSerialization(new MemberTypeSerializerDefault<Self, float>(&Self::progress_));
}

}  // namespace Vantorin
