#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TestComponents.h"
#include "core/CachedComponent.h"
#include "core/ComponentLink.h"

namespace Vantorin {
namespace {

class CachedComponentTest : public ::testing::Test, public FactoryFixture {
protected:
    CachedComponentTest() {
        Write("Components/Transforms/Origin.kvd", "[Position] 0 , 0 , 0 \n[Rotation] 0 , 0 , 0 \n");
        Write("Components/Probes/P.kvd", "[Count] 1 [Speed] 2 [Label] p");
        Write("Objects/Part.kvd", "Transform Origin.kvd\n");
        Write("Objects/Other.kvd", "Probe P.kvd\n");
    }
    GameObject* Make(const char* file = "Objects/Part.kvd") {
        return factory_.CreateObject(file, true).Get();
    }
    // An object outside the factory (id 0) holding a Transform.
    GameObject* Loose() {
        loose_.push_back(std::make_unique<GameObject>());
        loose_.back()->AddComponent(new Transform);
        return loose_.back().get();
    }

    std::vector<std::unique_ptr<GameObject>> loose_;
};

// After a first lookup, each case changes the object or hands over another;
// the cache must then look again (and say so) exactly when something
// changed, and give what a lookup by name gives. The objects of a
// file all have the same revision, and one made right after another was
// deleted most likely lies where that one lay.
TEST_F(CachedComponentTest, GivesWhatALookupByNameGivesAfterEachChange) {
    struct Case {
        const char* what;
        bool loose;
        bool changed;
        std::function<GameObject*(GameObject*)> change;
    };
    const Case cases[] = {
        {"nothing changed", false, false, [](GameObject* object) { return object; }},
        {"the Transform gone", false, true,
         [](GameObject* object) {
             delete object->RemoveComponent(Transform::kTypeName);
             return object;
         }},
        {"another class under the Transform's name", false, true,
         [](GameObject* object) {
             delete object->RemoveComponent(Transform::kTypeName);
             object->AddComponent(Transform::kTypeName, new Probe);
             return object;
         }},
        {"another object of the same file", false, true, [this](GameObject*) { return Make(); }},
        {"an object made once the first was deleted", false, true,
         [this](GameObject* object) {
             object->Destroy();
             factory_.Update();
             return Make("Objects/Other.kvd");
         }},
        {"another object outside the factory", true, true, [this](GameObject*) { return Loose(); }},
    };
    for (const Case& c : cases) {
        GameObject* first = c.loose ? Loose() : Make();
        ASSERT_NE(first, nullptr) << c.what;
        CachedComponent<Transform> cache;
        ASSERT_EQ(cache.Of(*first), first->GetComponent<Transform>()) << c.what;
        GameObject* now = c.change(first);
        ASSERT_NE(now, nullptr) << c.what;
        EXPECT_EQ(cache.Refresh(*now), c.changed) << c.what;
        EXPECT_EQ(cache.Kept(), now->GetComponent<Transform>()) << c.what;
        EXPECT_EQ(cache.Of(*now), now->GetComponent<Transform>()) << c.what;
        EXPECT_FALSE(cache.Refresh(*now)) << c.what;
    }
}

// Another object's component kept by the object's handle gives what its
// object holds under the name, and null once the object went, whatever is
// made after it (where it lay, or of its file).
TEST_F(CachedComponentTest, AComponentLinkGivesNullOnceItsComponentOrObjectWent) {
    struct Case {
        const char* what;
        // Changes the object; true when the kept Transform is still there.
        std::function<bool(GameObject*)> change;
    };
    const Case cases[] = {
        {"nothing changed", [](GameObject*) { return true; }},
        {"the Transform gone",
         [](GameObject* object) {
             delete object->RemoveComponent(Transform::kTypeName);
             return false;
         }},
        {"the object gone, another made",
         [this](GameObject* object) {
             object->Destroy();
             factory_.Update();
             Make();
             return false;
         }},
    };
    for (const Case& c : cases) {
        GameObject* object = Make();
        ComponentLink<Transform> link;
        link.Set(object->GetComponent<Transform>());
        EXPECT_EQ(link.GetObject(), object->GetHandle()) << c.what;
        const bool kept = c.change(object);
        EXPECT_EQ(link.Get(), kept ? object->GetComponent<Transform>() : nullptr) << c.what;
        link.Reset();
        EXPECT_EQ(link.Get(), nullptr) << c.what;
    }
}

}  // namespace
}  // namespace Vantorin
