#pragma once

#include <cstdint>

#include "core/Message.h"
#include "core/Stopwatch.h"

namespace Vantorin {

class BitStreamWriter;
class BitStreamReader;

// A message that can cross the network: a Message with the header the
// session and the network thread need. None of the header travels; each
// type's members travel as its NetworkMessage<T> registration lists them.
class NetworkMessageBase : public Message {
public:
    NetworkMessageBase(int32_t type, bool reliable, int ordering, float lifetime = 1.0f);
    ~NetworkMessageBase() override = default;

    // Registers the member serializers of this message's type (once per type).
    virtual void InitializeSerialization() = 0;
    // Whether this message's type has registered its members.
    virtual bool IsSerializationInitialized() const = 0;
    // Bits the members take on the wire.
    virtual int GetBitSize() const = 0;
    // Writes the members. Refused (false, stream unchanged) when they do not
    // fit the writer's budget or a member cannot travel (a ranged value
    // outside its range, a float that is not finite).
    virtual bool Serialize(BitStreamWriter& writer) const = 0;
    // Reads the members, all or nothing: on false (the budget ran out, or a
    // value is out of range or not finite) the reader is unchanged and the
    // message holds no usable values.
    virtual bool Deserialize(BitStreamReader& reader) = 0;
    // A new message of the same type with its type's defaults, from the
    // network arena; null when the arena refuses.
    virtual NetworkMessageBase* Create() const = 0;

    bool reliable_;
    // Queues of the session are served in ascending order of this key.
    int ordering_;
    // Seconds an unreliable message may wait to be sent before it is dropped.
    float lifetime_;
    // Recipients served so far; counted by the network thread on messages it
    // holds as const.
    mutable int sentCount_ = 0;
    int recipientCount_ = 0;
    // Ready to be sent to `recipients` sessions, none served yet (one: also
    // a message handed straight back to its owner).
    void SetRecipients(int recipients) {
        sentCount_ = 0;
        recipientCount_ = recipients;
    }
    // Which thread frees the message: 1 the main thread, 2 the network thread.
    int owner_ = 0;
    // Started at construction, except for a type made untimed.
    Stopwatch timestamp_;

protected:
    // For a type that never leaves the process (its serializer is never
    // registered): no queue ages it, so its timestamp stays unstarted and
    // its makers, which may build thousands a frame, read no clock.
    struct Untimed {};
    NetworkMessageBase(Untimed, int32_t type, bool reliable, int ordering, float lifetime = 1.0f);

    // While one lives on a thread, messages built there time themselves
    // through the network thread's clock slot (messages made by Create).
    class NetworkClockScope {
    public:
        NetworkClockScope();
        ~NetworkClockScope();

    private:
        ClockSlot previous_;
    };
};

}  // namespace Vantorin
