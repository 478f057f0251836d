#pragma once

#include <string>
#include <vector>

#include "flow/EconomyScreen.h"
#include "flow/MatchScreen.h"
#include "flow/PlanetsScreen.h"
#include "flow/SelectionScreen.h"
#include "flow/ShowcaseScreen.h"
#include "flow/TestScreen.h"

namespace Vantorin {

class Events;
class GameLogic;
class NetworkTestingState;
class Sound;

// The screens the program can open on, chosen by VANTORIN_START: unset or
// empty, the introduction (the game's own start); the others are a
// developer's switches to one screen, two of them with a scenario run over
// the main level. One table in Openings.cpp holds them all: the entry
// point's check of the value and its start both read it, and the README's
// table of start values lists the same names (OpeningsTest holds them
// alike).
//
// The stand-in screens live here, made with the openings and kept until
// they go, so the entry point makes this once, after every system, and
// keeps it until the loop has ended.
class Openings {
public:
    // The known values, the introduction's first.
    static std::vector<std::string> Names();
    // True for a known value and for the empty one (the introduction).
    static bool IsKnown(const std::string& name);

    // The network testing state is the entry point's own (it is made with
    // the network layer).
    explicit Openings(NetworkTestingState& networkTesting) : networkTesting_(networkTesting) {}

    // Loads what the named opening needs that its state does not load
    // itself, puts its state on game logic's stack and starts its scenario.
    // Only for a known name (IsKnown); the empty one opens the introduction.
    void Open(const std::string& name, GameLogic& logic, Sound& sound, Events& events);

    // The Economy screen's quit time (EconomyScreen::SetQuitAt).
    void SetEconomyQuitAt(float seconds) { economy_.SetQuitAt(seconds); }

private:
    struct Opening;
    static const Opening kOpenings[];

    NetworkTestingState& networkTesting_;
    ShowcaseScreen showcase_;
    TestScreen testScreen_;
    SelectionScreen selectionScreen_;
    MatchScreen matchScreen_;
    PlanetsScreen planets_;
    EconomyScreen economy_;
};

}  // namespace Vantorin
