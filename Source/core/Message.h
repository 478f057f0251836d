#pragma once

#include <cstdint>

namespace Vantorin {

// Type numbers of the engine's messages. 4, 5 and 16 are unused; peers rely
// on these values, so they never change.
namespace MessageType {
constexpr int32_t VirtualKey = 0;      // key down or up
constexpr int32_t MouseButton = 1;     // button down, up or double click
constexpr int32_t MouseWheel = 2;      // wheel turned
constexpr int32_t MouseMove = 3;       // cursor moved
constexpr int32_t Collision = 6;       // two objects' shapes overlap
constexpr int32_t Quit = 7;            // a plain Message: stops the main loop
constexpr int32_t TransportEvent = 8;  // sent to the components of a transported object
constexpr int32_t SelectResource = 9;  // game actions: 9 to 15
constexpr int32_t ReleaseResource = 10;
constexpr int32_t PlaceResource = 11;
constexpr int32_t SelectComet = 12;
constexpr int32_t SelectCart = 13;
constexpr int32_t AddCart = 14;
constexpr int32_t UpdateTrain = 15;
constexpr int32_t Test = 17;  // network tests: 17 to 19
constexpr int32_t TestNoAck = 18;
constexpr int32_t TestNoAckSecond = 19;
constexpr int32_t PlayerId = 20;
constexpr int32_t AssignNetworkId = 21;
constexpr int32_t Listener = 22;  // discovery handshake
}  // namespace MessageType

// Base of every message between systems, components and peers. Types 0 to 3
// and 7 are broadcast through the core; 6 and 8 go straight to components;
// 9 and up travel through the network layer.
class Message {
public:
    explicit Message(int32_t type) : type_(type) {}
    virtual ~Message() = default;

    int32_t type_;
};

}  // namespace Vantorin
