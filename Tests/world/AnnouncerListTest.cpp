#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "AssertRecorder.h"
#include "combat/CombatFixture.h"
#include "core/Transform.h"
#include "rendering/Letter.h"
#include "rendering/Text.h"
#include "world/AnnouncerList.h"
#include "world/Worker.h"

namespace Vantorin {
namespace {

class AnnouncerListTest : public CombatFixture {
protected:
    AnnouncerListTest() {
        folder_.Write("Objects/TestSprite.kvd", "Transform Plain.kvd\nSprite Plain.kvd\n");
        folder_.Write("Objects/Announcer.kvd", "Transform Plain.kvd\nSprite Figure.kvd\n");
        folder_.Write("Objects/AnnouncerText.kvd", "Transform Plain.kvd\nText Line.kvd\n");
        folder_.Write("Components/Transforms/Plain.kvd", "0 , 0 , 0 0 , 0 , 0\n");
        folder_.Write("Components/Sprites/Plain.kvd", "loading\n1 , 1\n1 , 1 , 1 , 1\n0\n");
        folder_.Write("Components/Sprites/Figure.kvd", "announcer\n0.4 , 0.6\n1 , 1 , 1 , 1\n0\n");
        folder_.Write("Components/Texts/Line.kvd", "Announcer font 9 -0.5 1 , 1 , 1 , 1\n");
        folder_.Write("Components/AnnouncerLists/Slow.kvd", "[DisplayTime] 2\n");
        folder_.Write("Components/AnnouncerLists/Quick.kvd", "[DisplayTime] 0\n");
        folder_.Write("Objects/SlowAnnouncer.kvd", "AnnouncerList Slow.kvd\n");
        folder_.Write("Objects/QuickAnnouncer.kvd", "AnnouncerList Quick.kvd\n");
        AnnouncerList::revealTimer_ = 0.0f;
        AnnouncerList::revealedLetters_ = 0;
    }

    AnnouncerList* Announcer(const char* file = "Objects/SlowAnnouncer.kvd") {
        return Make(file)->GetComponent<AnnouncerList>();
    }
    static Text* Line(const AnnouncerList& list, int i) {
        return dynamic_cast<Text*>(list.GetLine(i)->GetComponent("Text"));
    }
    static Sprite* SpriteOf(const Handle<GameObject>& object) {
        return dynamic_cast<Sprite*>(object->GetComponent("Sprite"));
    }
    // The white of the bubble on the screen: the bubble texture's white
    // spans 0.06 to 0.98 of its width and 0.08 to 0.8 of its height from
    // the top; around it is the dark outline.
    struct Box {
        float top, bottom, left, right;
    };
    static Box WhiteOf(const AnnouncerList& list) {
        const Vector3 at = list.GetBubble()->GetComponent<Transform>()->position_;
        const Vector2 size = SpriteOf(list.GetBubble())->size_;
        return Box{at.y + size.y * (0.5f - 0.08f), at.y + size.y * (0.5f - 0.8f),
                   at.x + size.x * (0.06f - 0.5f), at.x + size.x * (0.98f - 0.5f)};
    }
    static std::vector<std::string> Lines(const AnnouncerList& list) {
        std::vector<std::string> lines;
        for (int i = 0; i < AnnouncerList::kLineCount; ++i)
            lines.push_back(Line(list, i)->GetText());
        return lines;
    }
};

TEST_F(AnnouncerListTest, WithoutAnAnnouncerAnnouncementsAreDropped) {
    EXPECT_EQ(AnnouncerList::GetInstance(), nullptr);
    EXPECT_FALSE(AnnouncerList::Announce("Nobody hears this"));
    AnnouncerList* list = Announcer();
    EXPECT_EQ(AnnouncerList::GetInstance(), list);
    EXPECT_TRUE(list->GetQueue().empty()) << "nothing kept from before";
}

TEST_F(AnnouncerListTest, ItMakesAHiddenBubbleAndFigureAndFiveScreenLines) {
    AnnouncerList* list = Announcer();
    EXPECT_EQ(list->displayTime_, 2.0f);
    Sprite* bubble = SpriteOf(list->GetBubble());
    EXPECT_EQ(bubble->textureName_, "announcerspeechbubble");
    EXPECT_TRUE(bubble->screenSpace_);
    EXPECT_EQ(bubble->size_, Vector2(1.2f, 0.4f));
    EXPECT_EQ(bubble->color_.w, 0.0f);
    EXPECT_EQ(list->GetBubble()->GetComponent<Transform>()->position_, Vector3(-0.04f, -0.8f, 0));
    Sprite* figure = SpriteOf(list->GetFigure());
    EXPECT_EQ(figure->textureName_, "announcer");
    EXPECT_TRUE(figure->screenSpace_);
    EXPECT_EQ(figure->color_.w, 0.0f);
    EXPECT_EQ(list->GetFigure()->GetComponent<Transform>()->position_, Vector3(-0.75f, -0.6f, 1));
    for (int i = 0; i < AnnouncerList::kLineCount; ++i) {
        // Each line one text line (size 9) above the one before.
        if (i > 0) {
            EXPECT_NEAR(list->GetLine(i)->GetComponent<Transform>()->position_.y -
                            list->GetLine(i - 1)->GetComponent<Transform>()->position_.y,
                        9.0f * Text::kScreenUnit, 1e-6f)
                << i;
        }
        EXPECT_EQ(list->GetLine(i)->GetComponent<Transform>()->position_.x, -0.5f);
        Text* text = Line(*list, i);
        EXPECT_EQ(text->size_, 9.0f);
        EXPECT_EQ(text->spacing_, -0.5f);
        EXPECT_FALSE(text->worldSpace_);
        EXPECT_EQ(text->GetText(), "");
    }
}

TEST_F(AnnouncerListTest, AThirdMessageDropsTheOldestAndTheNextWaitsOnTheLineAbove) {
    AnnouncerList* list = Announcer();
    for (const char* text : {"|0,0,0,1|one", "|0,0,0,1|two", "|0,0,0,1|three"})
        EXPECT_TRUE(AnnouncerList::Announce(text));
    list->Step(0.1f);
    EXPECT_EQ(Lines(*list),
              (std::vector<std::string>{"|0,0,0,1|two", "|0,0,0,1|three", "", "", ""}));
    // Both age; the front leaves once its age passes the display time.
    for (int i = 0; i < 20; ++i) list->Step(0.1f);
    EXPECT_EQ(Lines(*list), (std::vector<std::string>{"|0,0,0,1|three", "", "", "", ""}));
    EXPECT_EQ(AnnouncerList::revealTimer_, 0.0f);
}

// A message of n lines takes n lines of the bubble, never one another's:
// the front message at the bottom, the next one above it. A row is where a
// line of letters shows: 0 the lowest of the five, each a text line above
// the one before.
TEST_F(AnnouncerListTest, AMessageOfSeveralLinesTakesAsManyLines) {
    const std::string aliens =
        "|0.0,0.0,0.0,1.0|It seems that |1.0,0.0,0.0,1.0|aliens|0.0,0.0,0.0,1.0| have\n"
        "expanded their network!";
    const std::string trains = "|1.0,0.0,0.0,1.0|Trains|0.0,0.0,0.0,1.0| take workers!";
    const std::string sleep =
        "|0.0,0.0,0.0,1.0|After work, everyone goes home for some well\n"
        "earned sleep.";
    struct Case {
        std::vector<std::string> said;
        std::vector<std::vector<int>> rows;
    };
    const Case cases[] = {
        {{trains, aliens}, {{0}, {1, 2}}},
        {{aliens, trains}, {{0, 1}, {2}}},
        {{aliens, sleep}, {{0, 1}, {2, 3}}},
        {{trains, trains + "!"}, {{0}, {1}}},
    };
    AnnouncerList* list = Announcer();
    for (const Case& c : cases) {
        list->GetQueue().clear();
        for (const std::string& text : c.said) AnnouncerList::Announce(text);
        list->Step(0.1f);
        const float lowest = list->GetLine(0)->GetComponent<Transform>()->position_.y;
        std::vector<std::vector<int>> rows;
        for (const AnnouncerList::Entry& entry : list->GetQueue()) {
            std::set<int> taken;
            for (int i = 0; i < AnnouncerList::kLineCount; ++i) {
                const Text* text = Line(*list, i);
                if (text->GetText() != entry.text) continue;
                const float y = list->GetLine(i)->GetComponent<Transform>()->position_.y;
                for (const Letter* letter : text->GetLetters()) {
                    const float line =
                        std::round(0.5f * (letter->corners_[0].y + letter->corners_[2].y));
                    const float height = text->size_ * Text::kScreenUnit;
                    const float at = y + line * height;
                    taken.insert(int(std::lround((at - lowest) / height)));
                }
            }
            rows.emplace_back(taken.begin(), taken.end());
        }
        EXPECT_EQ(rows, c.rows) << c.said[0] << " / " << c.said[1];
        // The front message is written out letter by letter, the next one whole.
        for (int i = 0; i < AnnouncerList::kLineCount; ++i) {
            const Text* text = Line(*list, i);
            const size_t whole = text->GetText() == c.said[1] ? text->GetLetters().size() : 0u;
            if (text->GetText() == c.said[0] || text->GetText() == c.said[1]) {
                EXPECT_EQ(text->DrawnLetterCount(), whole) << text->GetText();
            }
        }
    }
}

// Every line shown, from one to as many as the bubble has, lies on the
// white of the bubble with a margin, as the layout places its letters, and
// no line covers another. The white of the bubble texture spans 0.06 to
// 0.98 of its width and 0.08 to 0.8 of its height from the top; around it
// is the dark outline.
TEST_F(AnnouncerListTest, EveryLineItShowsLiesOnTheBubbleWithAMargin) {
    const std::string aliens =
        "|0.0,0.0,0.0,1.0|It seems that |1.0,0.0,0.0,1.0|aliens|0.0,0.0,0.0,1.0| have\n"
        "expanded their network!";
    const std::string trains = Worker::kArrivedAtIndustryText;
    const std::string produced = Worker::kProducedText;
    struct Case {
        std::vector<std::string> said;
        int lines;
    };
    const Case cases[] = {
        {{trains}, 1},
        {{aliens}, 2},
        {{aliens, trains}, 3},
        {{trains, aliens}, 3},
        {{aliens, produced}, 4},
        {{"|0,0,0,1|one\ntwo\nthree\nfour\nyes, and five"}, AnnouncerList::kLineCount},
    };
    AnnouncerList* list = Announcer();
    const Box white = WhiteOf(*list);
    for (const Case& c : cases) {
        list->GetQueue().clear();
        for (const std::string& text : c.said) AnnouncerList::Announce(text);
        list->Step(0.1f);
        // The block of letters as laid out and placed on the screen.
        float high = -10.0f, low = 10.0f, first = 10.0f, last = -10.0f;
        std::multiset<float> centres;
        float unit = 0.0f;
        for (int i = 0; i < AnnouncerList::kLineCount; ++i) {
            const Text* text = Line(*list, i);
            const Vector3 place = list->GetLine(i)->GetComponent<Transform>()->position_;
            unit = text->size_ * Text::kScreenUnit;
            for (const Letter* letter : text->GetLetters()) {
                const TextVertex& lowLeft = letter->corners_[0];
                const TextVertex& highRight = letter->corners_[3];
                high = std::max(high, place.y + highRight.y * unit);
                low = std::min(low, place.y + lowLeft.y * unit);
                first = std::min(first, place.x + lowLeft.x * unit);
                last = std::max(last, place.x + highRight.x * unit);
                centres.insert(place.y + std::round(0.5f * (lowLeft.y + highRight.y)) * unit);
            }
        }
        const float margin = 0.25f * unit;
        EXPECT_LE(high, white.top - margin) << c.said[0];
        EXPECT_GE(low, white.bottom + margin) << c.said[0];
        EXPECT_GE(first, white.left + margin) << c.said[0];
        EXPECT_LE(last, white.right - margin) << c.said[0];
        // Letters of one line share a centre (to rounding); the next line
        // up must be a whole line higher.
        std::vector<float> lines;
        for (float centre : centres)
            if (lines.empty() || centre - lines.back() > 1e-4f) lines.push_back(centre);
        EXPECT_EQ(int(lines.size()), c.lines) << c.said[0];
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_GE(lines[i] - lines[i - 1], unit - 1e-4f) << "lines overlap: " << c.said[0];
    }
}

// A line too long for the bubble is drawn smaller, so that it ends a
// quarter line short of the white's right edge, and still says all it
// says; the front message and the waiting one alike, and a long second
// line of a message as much as a first. A line that fits keeps the
// announcer's size and place.
TEST_F(AnnouncerListTest, ALineTooLongForTheBubbleIsDrawnSmallerToEndOnTheWhite) {
    const std::string kill =
        "|0.0,0.0,0.0,1.0|HeavyArmouredAlienMothership just got killed by "
        "RocketLauncherTurretCart!";
    const std::string welcome =
        "|0.0,0.0,0.0,1.0|Welcome to the |0.0,0.0,1.0,1.0|Quorvel|0.0,0.0,0.0,1.0|!\n"
        "It's time to embark on your galactic adventure!";
    // 44 letters: the longest line the bubble holds at the announcer's size.
    const std::string sleep =
        "|0.0,0.0,0.0,1.0|After work, everyone goes home for some well\n"
        "earned sleep.";
    const std::string shortKill = "|0.0,0.0,0.0,1.0|AIBot just got killed by Player1!";
    struct Case {
        std::vector<std::string> said;
        std::vector<bool> shrunk;  // for each message said
    };
    const Case cases[] = {
        {{kill}, {true}},
        {{welcome}, {true}},
        {{shortKill, kill}, {false, true}},
        {{kill, sleep}, {true, false}},
        {{sleep, shortKill}, {false, false}},
        {{"|0.0,0.0,0.0,1.0|" + std::string(200, 'W')}, {true}},
    };
    AnnouncerList* list = Announcer();
    const Box white = WhiteOf(*list);
    const float margin = 0.25f * 9.0f * Text::kScreenUnit;
    for (const Case& c : cases) {
        list->GetQueue().clear();
        for (const std::string& text : c.said) AnnouncerList::Announce(text);
        list->Step(0.1f);
        for (size_t m = 0; m < c.said.size(); ++m) {
            const std::string& said = c.said[m];
            int shown = 0;
            for (int i = 0; i < AnnouncerList::kLineCount; ++i) {
                const Text* text = Line(*list, i);
                if (text->GetText() != said) continue;
                ++shown;
                const Vector3 place = list->GetLine(i)->GetComponent<Transform>()->position_;
                EXPECT_EQ(place.x, -0.5f) << said;
                // The line's letters as laid out and placed on the screen.
                const float unit = text->size_ * Text::kScreenUnit;
                Box letters{-10.0f, 10.0f, 10.0f, -10.0f};
                for (const Letter* letter : text->GetLetters()) {
                    letters.top = std::max(letters.top, place.y + letter->corners_[3].y * unit);
                    letters.bottom =
                        std::min(letters.bottom, place.y + letter->corners_[0].y * unit);
                    letters.left = std::min(letters.left, place.x + letter->corners_[0].x * unit);
                    letters.right = std::max(letters.right, place.x + letter->corners_[3].x * unit);
                }
                EXPECT_LE(letters.right, white.right - margin + 1e-5f)
                    << "past the bubble: " << said;
                EXPECT_GE(letters.left, white.left + margin) << said;
                EXPECT_LE(letters.top, white.top - margin) << said;
                EXPECT_GE(letters.bottom, white.bottom + margin) << said;
                if (c.shrunk[m]) {
                    // Made as small as it must be, and no smaller.
                    EXPECT_LT(text->size_, 9.0f) << said;
                    EXPECT_NEAR(letters.right, white.right - margin, 1e-4f) << said;
                } else {
                    EXPECT_EQ(text->size_, 9.0f) << said;
                }
            }
            EXPECT_EQ(shown, 1) << said;
        }
    }
}

TEST_F(AnnouncerListTest, WithDisplayTimeZeroAMessageLeavesAtTheUpdateAfterItAppeared) {
    AnnouncerList* list = Announcer("Objects/QuickAnnouncer.kvd");
    AnnouncerList::Announce("|0,0,0,1|hi");
    list->Step(0.016f);
    EXPECT_EQ(Line(*list, 0)->GetText(), "|0,0,0,1|hi");
    list->Step(0.016f);
    EXPECT_TRUE(list->GetQueue().empty());
    EXPECT_EQ(Line(*list, 0)->GetText(), "");
}

TEST_F(AnnouncerListTest, BubbleAndFigureFadeInWhileSpeakingAndOutWhenDone) {
    AnnouncerList* list = Announcer("Objects/QuickAnnouncer.kvd");
    Sprite* bubble = SpriteOf(list->GetBubble());
    Sprite* figure = SpriteOf(list->GetFigure());
    struct Step {
        bool announce;
        float alpha;
    };
    // Display time 0: each message shows for one update; in the update that
    // removes the last message neither fade happens.
    const Step steps[] = {{true, 0.1f}, {false, 0.1f}, {false, 0.0f},  {true, 0.1f},
                          {true, 0.2f}, {false, 0.2f}, {false, 0.05f}, {false, 0.0f}};
    int i = 0;
    for (const Step& step : steps) {
        if (step.announce) AnnouncerList::Announce("x");
        list->Step(0.016f);
        EXPECT_NEAR(bubble->color_.w, step.alpha, 1e-6f) << i;
        EXPECT_NEAR(figure->color_.w, step.alpha, 1e-6f) << i;
        ++i;
    }
}

TEST_F(AnnouncerListTest, LettersAppearOneAFrameAfterASecondAndMarkupKeepsItsColours) {
    AnnouncerList* list = Announcer();
    AnnouncerList::Announce("|1.0,0.0,0.0,1.0|Red |0.0,0.0,1.0,1.0|blue");
    AnnouncerList::Announce("plain");
    list->Step(0.5f);
    Text* front = Line(*list, 0);
    EXPECT_EQ(front->letterLimit_, 0u);
    list->Step(0.6f);  // past a second: one letter a frame from now
    EXPECT_EQ(front->letterLimit_, 1u);
    for (int i = 0; i < 5; ++i) list->Step(0.01f);
    EXPECT_EQ(front->letterLimit_, 6u);
    ASSERT_EQ(front->GetLetters().size(), 8u) << "\"Red blue\": the markup draws nothing";
    EXPECT_EQ(front->GetLetters()[0]->corners_[0].color, PackColor(255, 255, 0, 0));
    EXPECT_EQ(front->GetLetters()[4]->corners_[0].color, PackColor(255, 0, 0, 255)) << "'b'";
    for (int i = 0; i < 20; ++i) list->Step(0.01f);
    EXPECT_EQ(front->letterLimit_, front->GetLetters().size()) << "cut to the text's letters";
    // A text without markup of its own is written in black on the bubble.
    EXPECT_EQ(Line(*list, 1)->GetText(), "|0.0,0.0,0.0,1.0|plain");
    EXPECT_EQ(list->GetQueue()[1].text, "plain");
}

TEST_F(AnnouncerListTest, AfterItsObjectIsDestroyedAnnouncingIsQuietAndItsPartsGoToo) {
    AssertRecorder recorder;
    AnnouncerList* list = Announcer();
    std::vector<uint32_t> parts = {list->GetBubble().GetId(), list->GetFigure().GetId()};
    for (int i = 0; i < AnnouncerList::kLineCount; ++i) parts.push_back(list->GetLine(i).GetId());
    Kill(list->GetOwner());
    EXPECT_EQ(AnnouncerList::GetInstance(), nullptr);
    EXPECT_FALSE(AnnouncerList::Announce("Anyone there?"));
    factory_.Update();
    for (uint32_t id : parts) EXPECT_EQ(factory_.Find(id), nullptr) << id;
    EXPECT_EQ(recorder.Count(), 0u);
}

}  // namespace
}  // namespace Vantorin
