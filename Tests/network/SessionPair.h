#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "FakeClock.h"
#include "network/BaseSocket.h"
#include "network/Link.h"
#include "network/NetworkMessageBase.h"
#include "network/Session.h"
#include "network/Socket.h"

namespace Vantorin {

// Two sessions connected to each other over whatever socket system is
// installed (the simulated network, or the system's loopback), driven by a
// fake clock. Messages queued by the tests are plain `new` objects: the
// sessions hand them back through `onSent`, and the pair deletes them after
// it. Received messages go to `onReceived` and are deleted after it.
class SessionPair {
public:
    // side 0 is `a`, 1 is `b`.
    std::function<void(int side, const NetworkMessageBase* message)> onSent;
    std::function<void(int side, const NetworkMessageBase* message)> onReceived;

    Session a;
    Session b;

    // A pair that cannot be set up throws: every use of it would fail.
    SessionPair() {
        (void)StartWinsock();  // started already is as good
        Link* links[2] = {new Link(), new Link()};
        for (Link* link : links) {
            (void)link->CreateSocket();
            BaseSocket::Remote local(BaseSocket::Remote::Localhost, 0);
            Require(link->GetSocket()->BaseSocket::Open(local).IsOk(), "open a socket");
        }
        for (int side = 0; side < 2; ++side) {
            Require(links[side]
                        ->GetSocket()
                        ->Connect(BaseSocket::Remote(BaseSocket::Remote::Localhost,
                                                     links[1 - side]->GetSocket()->GetPort()))
                        .IsOk(),
                    "connect a socket");
            (void)links[side]->Reset();
            Session& session = side == 0 ? a : b;
            const Session::Result opened =
                session.Open(links[side], [this, side](const NetworkMessageBase* message) {
                    if (onSent) onSent(side, message);
                    delete message;
                });
            Require(opened == Session::Ok, "open a session");
            session.SetBufferingReceivedMessages(false);
            session.SetDeliverCallback([this, side](Session::MessageReceived* record) {
                if (onReceived) onReceived(side, record->message);
                Session::DeleteMessage(record->message);
                delete record;
            });
        }
    }

    // Runs both sessions for `seconds` of fake time in steps of `step`,
    // updating each `updates` times a step (a session packs one message per
    // update). Stops early when `until` says so. Returns the first result
    // other than Ok (a time-out), else Ok.
    int Pump(FakeClock& clock, double seconds, const std::function<bool()>& until = nullptr,
             double step = 1.0 / 240.0, int updates = 4) {
        const int steps = static_cast<int>(seconds / step + 0.5);
        for (int i = 0; i < steps; ++i) {
            clock.Advance(step);
            for (int u = 0; u < updates; ++u) {
                for (Session* session : {&a, &b}) {
                    if (!session->IsOpen()) continue;
                    const int result = session->Update();
                    if (result != Session::Ok) return result;
                }
            }
            if (until && until()) break;
        }
        return Session::Ok;
    }

private:
    static void Require(bool done, const char* step) {
        if (!done) throw std::runtime_error(std::string("A session pair could not ") + step + ".");
    }
};

}  // namespace Vantorin
