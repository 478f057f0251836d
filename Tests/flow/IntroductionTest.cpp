#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FakeClock.h"
#include "FrontScreenFixture.h"
#include "core/GameObject.h"
#include "core/KeyCodes.h"
#include "flow/Introduction.h"
#include "flow/MainLevel1.h"
#include "rendering/Sprite.h"

namespace Vantorin {
namespace {

class IntroductionTest : public FrontScreenFixture {
protected:
    // Pushes the introduction, its loading taking `loadSeconds` of the clock.
    Introduction& Start(double loadSeconds) {
        Introduction& introduction = logic_->GetIntroduction();
        FakeClock clock;
        introduction.SetLoader([&clock, loadSeconds] { clock.Advance(loadSeconds); });
        logic_->PushState(&introduction);
        return introduction;
    }
    bool OnMainLevel() const { return logic_->GetTopState() == &logic_->GetMainLevel1(); }
    static float Alpha(const Sprite* sprite) { return sprite->color_.w; }
};

// A press skips after 2 s, in the frame that hears it; a press before, a
// release, or no key at all does not (until 10 s); a load past 10 s skips at
// the first update. Keys reach the input system as the window hands them on,
// at the end of the frame whose introduction time is given.
TEST_F(IntroductionTest, APressAfterTwoSecondsOrTenSecondsLeadToTheMainLevel) {
    struct Case {
        const char* name;
        double load;
        std::vector<std::pair<float, bool>> keys;  // introduction time, down
        float until;
        float changeAt;  // below 0: no change by `until`
    };
    const Case cases[] = {
        {"a press at 1.5 s", 0.0, {{1.5f, true}}, 2.3f, -1.0f},
        {"a release after 2 s", 0.0, {{1.5f, true}, {2.5f, false}}, 3.0f, -1.0f},
        {"a press at 2.5 s", 0.0, {{1.5f, true}, {1.6f, false}, {2.5f, true}}, 3.0f, 2.5f},
        {"a load of 11 s", 11.0, {}, 11.5f, 11.0f},
        {"no key", 0.0, {}, 10.3f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Introduction& introduction = Start(c.load);
        ASSERT_EQ(logic_->GetTopState(), &introduction);
        size_t next = 0;
        float changedAt = -1.0f;
        Run(
            int((c.until - float(c.load) + 0.5f) * 60.0f),
            [&] {
                if (OnMainLevel() && changedAt < 0.0f) changedAt = introduction.GetTime();
                return changedAt >= 0.0f || introduction.GetTime() >= c.until;
            },
            [&](int) {
                if (next < c.keys.size() && introduction.GetTime() >= c.keys[next].first) {
                    Key(KeyCode::Space, c.keys[next].second);
                    ++next;
                }
            });
        if (c.changeAt < 0.0f) {
            EXPECT_LT(changedAt, 0.0f);
            EXPECT_EQ(logic_->GetTopState(), &introduction);
        } else {
            EXPECT_GE(changedAt, c.changeAt);
            EXPECT_LT(changedAt, c.changeAt + 0.06f);
        }
        // The next case starts from an empty stack and no objects.
        logic_->PopState();
        factory_.DestroyAll();
        if (Input* input = input_.get()) input->Update();
    }
}

// With a short load: the first logo alone until 2 s, then fading out over
// 2 s with the loading picture; the loading picture goes once, when the first
// logo is transparent; the second logo fades in until 6 s and out from 8 s;
// at 10 s the main level, and nothing of the introduction is left.
TEST_F(IntroductionTest, TheLogosFadeInTurnAndLeaveNothingBehind) {
    graphics_->loadingObject_ = factory_.CreateObject("Objects/TestSprite.kvd");
    const uint32_t loadingId = graphics_->loadingObject_.GetId();
    Sprite* loading = graphics_->loadingObject_.Get()->GetComponent<Sprite>();
    Introduction& introduction = Start(0.0);
    Sprite* first = introduction.GetFirstLogoSprite();
    Sprite* second = introduction.GetSecondLogoSprite();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(graphics_->GetTexture("mervalelogo"), nullptr);
    EXPECT_NE(graphics_->GetTexture("trelmologo"), nullptr);
    EXPECT_EQ(Alpha(first), 1.0f);
    EXPECT_EQ(Alpha(second), 0.0f);

    // Alphas at the frames nearest these times.
    std::map<float, std::pair<float, float>> seen;
    const float times[] = {1.9f, 3.0f, 5.0f, 6.1f, 7.9f, 9.0f};
    float loadingGoneAt = -1.0f;
    float firstClearAt = -1.0f;
    size_t next = 0;
    const Handle<GameObject> firstLogo = introduction.GetFirstLogo();
    const Handle<GameObject> secondLogo = introduction.GetSecondLogo();
    Run(11 * 60, [&] {
        if (OnMainLevel()) return true;
        const float time = introduction.GetTime();
        if (next < std::size(times) && time >= times[next]) {
            seen[times[next]] = {Alpha(first), Alpha(second)};
            if (times[next] == 3.0f) {
                EXPECT_NEAR(Alpha(loading), 0.5f, 0.02f);
            }
            ++next;
        }
        if (firstClearAt < 0.0f && Alpha(first) == 0.0f) firstClearAt = time;
        if (loadingGoneAt < 0.0f && factory_.Find(loadingId) == nullptr) loadingGoneAt = time;
        return false;
    });
    ASSERT_TRUE(OnMainLevel());
    EXPECT_NEAR(introduction.GetTime(), 10.0f, 0.02f);
    EXPECT_EQ(seen[1.9f], std::make_pair(1.0f, 0.0f));
    EXPECT_NEAR(seen[3.0f].first, 0.5f, 0.02f);
    EXPECT_EQ(seen[3.0f].second, 0.0f);
    EXPECT_NEAR(firstClearAt, 4.0f, 0.02f);
    // Destroyed by the update after the first logo cleared, gone at the
    // factory's step of that frame.
    EXPECT_GT(loadingGoneAt, firstClearAt);
    EXPECT_LT(loadingGoneAt, firstClearAt + 0.04f);
    EXPECT_FALSE(graphics_->loadingObject_.IsValid());
    EXPECT_EQ(seen[5.0f].first, 0.0f);
    EXPECT_NEAR(seen[5.0f].second, 0.5f, 0.03f);
    EXPECT_NEAR(seen[6.1f].second, 1.0f, 0.03f);
    EXPECT_EQ(seen[7.9f].second, seen[6.1f].second);
    EXPECT_NEAR(seen[9.0f].second, seen[6.1f].second - 0.5f, 0.03f);

    EXPECT_FALSE(firstLogo.IsValid());
    EXPECT_FALSE(secondLogo.IsValid());
    EXPECT_EQ(graphics_->GetTexture("mervalelogo"), nullptr);
    EXPECT_EQ(graphics_->GetTexture("trelmologo"), nullptr);
}

// A load of 7 s starts past the fade-in: nothing fades before 8 s, the first
// logo stays as its file has it, and from 8 s the second fades out.
TEST_F(IntroductionTest, ALongLoadSkipsTheFirstFades) {
    Introduction& introduction = Start(7.0);
    Sprite* first = introduction.GetFirstLogoSprite();
    Sprite* second = introduction.GetSecondLogoSprite();
    second->color_.w = 0.8f;
    Run(60, [&] { return introduction.GetTime() >= 7.9f; });
    EXPECT_EQ(Alpha(first), 1.0f);
    EXPECT_EQ(Alpha(second), 0.8f);
    Run(60, [&] { return introduction.GetTime() >= 8.5f; });
    EXPECT_EQ(Alpha(first), 1.0f);
    EXPECT_NEAR(Alpha(second), 0.55f, 0.02f);
}

}  // namespace
}  // namespace Vantorin
