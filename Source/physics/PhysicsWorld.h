#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/IntrusiveList.h"
#include "core/Singleton.h"
#include "core/System.h"
#include "physics/Body.h"
#include "physics/BroadPhase.h"
#include "physics/GravityGenerator.h"

namespace Vantorin {

class BodyStepRecord;
class GravityZoneGenerator;

// The engine system "Physics". Each frame it moves every body by its forces,
// finds candidate pairs with a sort-and-sweep over the bodies' boxes and
// hands each pair to CheckCollision, which tells both objects of a hit. It
// never separates bodies: reacting to a collision is up to the components.
class PhysicsWorld : public Singleton<PhysicsWorld>, public System {
public:
    using BodyPair = BroadPhase::BodyPair;
    using ZonePair = std::pair<Body*, GravityZoneGenerator*>;

    // Registers the component creators "Body" and "GravityZoneGenerator".
    PhysicsWorld();
    ~PhysicsWorld() override;

    const char* GetName() const override { return "Physics"; }
    void HandleMessage(Message*) override {}
    // One step with the core's frame time.
    void Update() override;
    // One step of `dt` seconds.
    void Step(float dt);

    // While the game is paused its frames take no time, and the bodies of
    // the objects up to `lastId` (the game's) stand as they were: a step of
    // no time neither reads their transforms, moves them, clears their
    // forces nor pairs them, and forces added to them are dropped, so the
    // game plays on after the pause as it would have. Only the bodies of
    // objects made since (a pause menu's, which picks its items by
    // collisions) take part. 0 holds none; a step that takes time holds none.
    void HoldObjectsUpTo(uint32_t lastId) { heldUpTo_ = lastId; }

    // Called by Body::Initialize and the body's destructor.
    void AddBody(Body* body);
    void RemoveBody(Body* body);

    // Gravity zones: a planet's zone is paired with every body that attenuates.
    void AddGravityZone(GravityZoneGenerator* zone);
    void PairBodyWithZones(Body* body);
    void AddZonePair(Body* body, GravityZoneGenerator* zone);
    // After a test between `a` and `b` (whose planets' zones, if any, are
    // `zoneA` and `zoneB`): a hit with a planet pairs the other body with
    // its zone, a miss ends that pairing. The physics step's pairs that are
    // surely apart end it here too, by the same rule.
    void KeepZonePairs(Body* a, Body* b, GravityZoneGenerator* zoneA, GravityZoneGenerator* zoneB,
                       bool hit);
    void RemoveZonePair(Body* body, GravityZoneGenerator* zone);
    void RemoveZonePairsOfBody(Body* body);
    void RemoveZonePairsOfZone(GravityZoneGenerator* zone);
    bool HasZonePair(Body* body, GravityZoneGenerator* zone) const;
    // Every pair: the bodies in the order they joined, each with its zones
    // in the order it was paired with them, then the pairs of bodies not in
    // the world. Made afresh after a pair came or went.
    const std::vector<ZonePair>& GetZonePairs() const;

    const IntrusiveList<Body>& GetBodies() const { return bodies_; }
    bool Contains(const Body* body) const { return recordOf_.count(const_cast<Body*>(body)) != 0; }
    // Counts the bodies removed so far: whoever holds bodies across a call
    // that may remove some can tell whether to look again.
    uint64_t GetRemovalCount() const { return removalCount_; }
    // How many candidate pairs the last step's broad phase gave.
    size_t GetLastPairCount() const { return lastPairCount_; }
    GravityGenerator& GetGravity() { return gravity_; }
    // Finds the pairs by testing every pair of boxes instead of sweeping:
    // the same pairs, the yardstick of the sweep's speed.
    void SetBruteForce(bool bruteForce) { bruteForce_ = bruteForce; }
    // Whether pairs of compact spheres must also overlap tightly (on by
    // default; see BroadPhase). The same contacts either way: off, every
    // pair of the wide rule is tested, the yardstick of the tests.
    void SetTightPairs(bool tight) { tightPairs_ = tight; }

private:
    // RemoveZonePair for a body in the world, by its record.
    void DropZonePair(BodyStepRecord& record, GravityZoneGenerator* zone);
    // After every change of a record's zone list: the sweep's copy of it
    // (BroadPhase::MayHoldZone) while a step runs.
    void ZonesChanged(BodyStepRecord& record);
    // Whether `a` and `b` are the bodies of the pair the step tests, by the
    // sweep places it read them from. A body removed meanwhile is forgotten
    // at its place, so a body found there is still the one whose record
    // lies there.
    bool IsPlacedPair(const Body* a, const Body* b) const {
        return testingPlaces_ && stepping_ && broadPhase_.BodyAt(testedFirst_) == a &&
               broadPhase_.BodyAt(testedSecond_) == b;
    }

    // The sweep places of the pair the step tests while it tests it (the
    // sweep's pairs only): its zone lists' copies (BroadPhase::MayHoldZone)
    // tell most outcomes with a planet that the pairing stands as it is,
    // without the bodies' records.
    bool testingPlaces_ = false;
    uint32_t testedFirst_ = 0;
    uint32_t testedSecond_ = 0;

    GravityGenerator gravity_;
    // A pair is held once: in its body's record (BodyStepRecord::zones_)
    // while the body is in the world, here while it is not (a pair given to
    // a body before it joins), and a body that joins takes its own along.
    std::vector<ZonePair> outsideZonePairs_;
    // What GetZonePairs gives, made from the records above when asked.
    mutable std::vector<ZonePair> zonePairList_;
    mutable bool zonePairListStale_ = false;
    IntrusiveList<Body> bodies_;
    // The brute force's pairs of a step; the sweep's are read by place.
    std::vector<BodyPair> pairs_;
    // Every body's record, in the sweep order of the last step.
    std::vector<BodyStepRecord*> records_;
    std::unordered_map<Body*, BodyStepRecord*> recordOf_;
    BroadPhase broadPhase_;
    uint32_t nextSequence_ = 0;
    uint32_t heldUpTo_ = 0;
    size_t lastPairCount_ = 0;
    uint64_t removalCount_ = 0;
    bool stepping_ = false;
    bool bruteForce_ = false;
    bool tightPairs_ = true;
};

}  // namespace Vantorin
