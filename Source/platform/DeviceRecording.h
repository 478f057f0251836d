#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RenderTypes.h"

namespace Vantorin {

// One thing the device was asked to do, as a test sees it.
struct DeviceEvent {
    enum class Kind {
        Target,     // a render target bound (index: slot; object: surface or null)
        Fill,       // a surface filled with a colour (object: surface; value: colour)
        Technique,  // an effect begun (object: effect; name: technique)
        Pass,       // a pass of it begun (object: effect; index: pass; name: technique)
        State,      // a render state changed (index: the state; value: its new value)
        Draw,       // a draw that reached the driver (below)
        Lock        // a buffer locked (object: buffer; value: bytes locked)
    };
    Kind kind = Kind::Draw;
    unsigned index = 0;
    uint32_t value = 0;
    const void* object = nullptr;
    std::string name;
    // Draws: primitive kind and count, instances (1 unless instanced),
    // vertices of the range, whether indexed or from memory.
    PrimitiveKind primitive = PrimitiveKind::TriangleList;
    uint32_t primitives = 0;
    uint32_t instances = 1;
    uint32_t vertices = 0;
    bool indexed = false;
    bool fromMemory = false;
};

// What a device did while it was recording into this (tests only: a device
// records nothing unless given one).
class DeviceRecording {
public:
    void Add(DeviceEvent event) { events_.push_back(std::move(event)); }
    void Clear() { events_.clear(); }
    const std::vector<DeviceEvent>& Events() const { return events_; }

    // The events of one kind, in order.
    std::vector<DeviceEvent> OfKind(DeviceEvent::Kind kind) const {
        std::vector<DeviceEvent> found;
        for (const DeviceEvent& event : events_)
            if (event.kind == kind) found.push_back(event);
        return found;
    }
    size_t Count(DeviceEvent::Kind kind) const { return OfKind(kind).size(); }

private:
    std::vector<DeviceEvent> events_;
};

}  // namespace Vantorin
