/*
 * Checks how a CollisionList gathers what its owner's body runs into. Most tests hand it messages
 * directly, and one lets a world step produce them. A sphere owner collects handles in hits_ in
 * order of arrival, while a line owner keeps lineHits_ sorted by squared distance from the owner.
 * Update closes a step, and for a line it also takes firstLineHitPassable_ from the nearest hit
 * whose object still exists.
 */
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "physics/CollisionList.h"

namespace Vantorin {
namespace {

class CollisionListTest : public ::testing::Test {
protected:
    // The list's owner: a sphere (a turret's range) or a line (a beam).
    CollisionList* MakeList(int type, Shape* shape) {
        // The owner sits at the origin, so a target's x is also its distance from the owner.
        owner_ = scene_.Add(type, shape, Vector3(), {}, false);
        auto* list = new CollisionList();
        owner_->AddComponent(list);
        owner_->Initialize();
        return list;
    }
    GameObject* Opponent(const Vector3& p, bool passable = true) {
        GameObject* object = scene_.AddSphere(p, 1.0f, {"AIBot", "Health"});
        PhysicsScene::BodyOf(object)->isPassable_ = passable;
        return object;
    }
    // Needs MakeList first, since owner_ is null until then. The owner goes in slot 0 and the body
    // it met in slot 1; no shapes are tested, so the positions need not touch.
    void Tell(CollisionList* list, GameObject* other) {
        CollisionMessage message;
        message.handles_[0] = owner_->GetHandle();
        message.handles_[1] = other->GetHandle();
        list->HandleMessage(&message);
    }
    // Keeps order and repeats, so the expectations check both.
    static std::vector<uint32_t> Ids(const std::vector<Handle<GameObject>>& handles) {
        std::vector<uint32_t> ids;
        for (const auto& handle : handles) ids.push_back(handle.GetId());
        return ids;
    }
    PhysicsScene scene_;
    GameObject* owner_ = nullptr;
};

TEST_F(CollisionListTest, SphereCollectsPassableOpponentsOfEachStep) {
    CollisionList* list = MakeList(ShapeSphere, new Sphere(50.0f));
    EXPECT_EQ(list->body_, PhysicsScene::BodyOf(owner_));
    GameObject* a = Opponent(Vector3(10, 0, 0));
    GameObject* b = Opponent(Vector3(20, 0, 0));
    GameObject* solid = Opponent(Vector3(30, 0, 0), /*passable=*/false);
    // Passable like a and b but without "AIBot", so only that keeps it out.
    GameObject* wall = scene_.AddSphere(Vector3(40, 0, 0), 1.0f, {"Health"});
    PhysicsScene::BodyOf(wall)->isPassable_ = true;

    Tell(list, a);
    Tell(list, solid);
    Tell(list, wall);
    Tell(list, b);
    Tell(list, a);
    EXPECT_EQ(Ids(list->hits_), (std::vector<uint32_t>{a->GetId(), b->GetId(), a->GetId()}));

    // An update marks the list: the next step's first message empties it,
    // a step without messages leaves it as it was.
    list->Update();
    EXPECT_EQ(list->hits_.size(), 3u);
    list->Update();
    Tell(list, b);
    EXPECT_EQ(Ids(list->hits_), (std::vector<uint32_t>{b->GetId()}));
}

TEST_F(CollisionListTest, CollectsThroughThePhysicsStep) {
    CollisionList* list = MakeList(ShapeSphere, new Sphere(50.0f));
    GameObject* a = Opponent(Vector3(10, 0, 0));
    Opponent(Vector3(500, 0, 0));
    // The owner reaches 50 + 1 = 51 to a unit sphere's centre: 10 is within, 500 is not.
    scene_.world_.Step(0.0f);
    EXPECT_EQ(Ids(list->hits_), (std::vector<uint32_t>{a->GetId()}));
}

TEST_F(CollisionListTest, LineKeepsHitsByDistance) {
    CollisionList* list = MakeList(ShapeLine, new Line(Vector3(1, 0, 0), 0.0f));
    auto target = [&](const Vector3& p, bool passable) {
        GameObject* object = scene_.AddSphere(p, 1.0f, {"Health"});
        PhysicsScene::BodyOf(object)->isPassable_ = passable;
        return object;
    };
    GameObject* close = target(Vector3(4, 0, 0), false);  // closer than 5: ignored
    GameObject* far = target(Vector3(30, 0, 0), false);
    GameObject* near = target(Vector3(10, 0, 0), true);
    GameObject* bot = Opponent(Vector3(8, 0, 0));  // bots are not line hits

    Tell(list, far);
    Tell(list, close);
    Tell(list, near);
    Tell(list, bot);
    ASSERT_EQ(list->lineHits_.size(), 2u);
    // The key is the squared distance to the centre: 10 * 10 = 100. The bot at 8 would have come
    // first with 64.
    EXPECT_EQ(list->lineHits_.begin()->first, 100.0f);
    EXPECT_EQ(list->lineHits_.begin()->second.GetId(), near->GetId());
    list->Update();
    EXPECT_TRUE(list->firstLineHitPassable_);  // the nearest decides

    // The nearest hit's object is gone: the next one decides.
    list->clearPending_ = false;
    scene_.factory_.Destroy(near);
    scene_.factory_.Update();
    list->Update();
    // What remains is far, at 30 * 30 = 900 and solid, so the flag turns false.
    EXPECT_FALSE(list->firstLineHitPassable_);
}

}  // namespace
}  // namespace Vantorin
