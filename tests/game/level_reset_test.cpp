// Putting a level back after a spike, and the paper's random respawn.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/sprite.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

// Reads the animator parameter rather than the state the door has reached, so a change made by
// ResetObjectStats can be checked before another frame runs.
bool doorOpen(GameHarness& g) {
    return g.gm().animatorDoor->getBool("dooropen");
}
void setDoor(GameHarness& g, bool open) {
    g.gm().animatorDoor->setBool("dooropen", open);
}
bool spriteOn(eng::Ref o) {
    return o->get<eng::Sprite>()->enabled();
}
bool colliderOn(eng::Ref o) {
    return o->get<eng::Collider2D>()->enabled();
}

// The character carried the paper away (the contact handling takes it off before the reset).
void takePaper(GameHarness& g) {
    // The object is gone as soon as this returns, so a reset called next already finds no paper.
    // The lookup result is used unchecked: call this only where a paper exists.
    g.engine.world().destroyNow(g.findTag("paper"));
}

// Each row enters its level afresh, spoils the paper and the door, resets, and then expects
// exactly one paper with the listed place and look.
TEST(LevelReset, PaperComesBackAndDoorFollows) {
    struct Row {
        int level;
        bool taken;
        bool reveal;  // the paper made visible and touchable first, as a pause does on 16
        float x, y;
        bool visible, touchable, doorOpen;
    };
    // An untouched paper keeps its place from the level's start, while a taken one is replaced by
    // a new one that may land elsewhere. Level 16 shows both: 0.05, 3.01 when left alone and
    // -0.08, 3.55 after being taken. Levels 6 and 19 give the same place either way.
    std::vector<Row> rows = {
        {1, false, false, 0.05f, 3.01f, true, true, false},
        {6, false, false, 8.5f, -8.26f, true, true, false},
        {6, true, false, 8.5f, -8.26f, true, true, false},
        {9, true, false, -0.08f, 3.55f, true, true, true},
        {11, true, false, -4.6f, 6.01f, false, true, false},
        {16, false, true, 0.05f, 3.01f, false, false, false},
        {16, true, false, -0.08f, 3.55f, false, false, false},
        {19, false, true, 16.63f, 8.96f, false, true, false},
        {19, true, false, 16.63f, 8.96f, false, true, false},
        {23, true, false, 9.23f, 10.23f, true, true, false},
        {24, true, false, 16.48f, 5.49f, true, true, false},
    };
    // These nine levels share one outcome: a taken paper returns at -0.08, 3.55, visible and
    // touchable, and the door is closed.
    for (int level : {1, 2, 7, 8, 10, 14, 15, 20, 21})
        rows.push_back({level, true, false, -0.08f, 3.55f, true, true, false});

    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << r.level << (r.taken ? " taken" : ""));
        g.enterLevel(r.level);
        if (r.taken) takePaper(g);
        if (r.reveal) {
            g.findTag("paper")->get<eng::Sprite>()->setEnabled(true);
            g.findTag("paper")->get<eng::Collider2D>()->setEnabled(true);
        }
        // The door starts opposite to the expected result, so the check below passes only if the
        // reset really set it.
        setDoor(g, !r.doorOpen);
        g.gm().ResetObjectStats();
        EXPECT_EQ(doorOpen(g), r.doorOpen);
        g.frames(1);
        std::vector<eng::Ref> papers = g.allNamed("paper");
        // One paper means that it was neither lost nor doubled. An assertion is used because the
        // lines below index the first element.
        ASSERT_EQ(papers.size(), 1u);
        EXPECT_NEAR(papers[0]->position().x, r.x, 1e-3f);
        EXPECT_NEAR(papers[0]->position().y, r.y, 1e-3f);
        EXPECT_EQ(spriteOn(papers[0]), r.visible);
        EXPECT_EQ(colliderOn(papers[0]), r.touchable);
    }
}

// The jump count goes back to 0 on level 2 and stays 3 on levels 1, 3 and 4.
TEST(LevelReset, CountersClearOnlyOnTheirLevels) {
    GameHarness g;
    for (int level : {1, 2, 3, 4}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        GameManager& gm = g.gm();
        gm.jumpcounts = 3;
        // With no papers collected, the reset on level 4 has no carried children to take off the
        // character.
        gm.countstries = 0;
        gm.ResetObjectStats();
        EXPECT_EQ(gm.jumpcounts, level == 2 ? 0 : 3);
    }
}

// On these levels a reset must leave the door, the counters, the pressed flag and the set of scene
// roots as they were.
TEST(LevelReset, SomeLevelsResetNothing) {
    GameHarness g;
    for (int level : {3, 5, 12, 13, 17, 18, 22, 25, 29, 30}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        // Of the levels listed, only 3 starts with a paper, and takePaper needs one to exist.
        if (g.findTag("paper")) takePaper(g);
        GameManager& gm = g.gm();
        gm.jumpcounts = 2;
        gm.countstries = 1;
        gm.ispressed = true;
        setDoor(g, true);
        // Counted after the paper is removed, so a paper respawned by the reset would show up as
        // one root too many.
        std::size_t roots = g.engine.world().roots(eng::Realm::Scene).size();
        gm.ResetObjectStats();
        EXPECT_TRUE(doorOpen(g));
        EXPECT_EQ(g.engine.world().roots(eng::Realm::Scene).size(), roots);
        EXPECT_FALSE(g.findTag("paper"));
        EXPECT_EQ(gm.jumpcounts, 2);
        EXPECT_EQ(gm.countstries, 1);
        EXPECT_TRUE(gm.ispressed);
    }
}

TEST(LevelReset, RedButtonComesBack) {
    GameHarness g;
    for (int level : {26, 27}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        GameManager& gm = g.gm();
        // Pressing hides both the button and door2. The reset must bring both back and clear
        // ispressed.
        gm.pressredbutton();
        ASSERT_FALSE(g.findTag("redbutton"));
        ASSERT_FALSE(gm.door2->activeSelf());
        // The door is opened here and must still be open afterwards: on these two levels the reset
        // leaves it alone.
        setDoor(g, true);
        gm.ResetObjectStats();
        EXPECT_TRUE(gm.door2->activeSelf());
        EXPECT_TRUE(g.findTag("redbutton"));
        EXPECT_FALSE(gm.ispressed);
        EXPECT_TRUE(doorOpen(g));
    }
}

TEST(LevelReset, Level28ActivatesTheStairsTemplateOnly) {
    GameHarness g;
    g.enterLevel(28);
    GameManager& gm = g.gm();
    // Two objects are involved: this scene copy and the template held in secretlayer. Both are
    // switched off, and the reset switches on the template while the copy stays off.
    eng::Ref stairs = g.allNamed("pvtstairs").at(0);
    stairs->setActive(false);
    gm.secretlayer->setActive(false);
    gm.ResetObjectStats();
    EXPECT_TRUE(gm.secretlayer->activeSelf());
    EXPECT_EQ(gm.secretlayer->realm(), eng::Realm::Template);
    EXPECT_FALSE(stairs->activeSelf());
}

// The three places SpawnPaper chooses from, in the order it tries them.
const eng::Vec2 kPlaces[] = {{18.18f, -7.05f}, {-3.65f, 9.46f}, {-17.28f, -5.76f}};

// Returns the index into kPlaces, or -1 when the paper is at none of them. Both coordinates must
// match within 0.001.
int placeOf(eng::Ref paper) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(paper->position().x - kPlaces[i].x) < 1e-3f &&
            std::abs(paper->position().y - kPlaces[i].y) < 1e-3f)
            return i;
    return -1;
}

TEST(LevelReset, Level4TakesTheCollectedPapersOff) {
    GameHarness g;
    for (int collected = 0; collected <= 5; ++collected) {
        SCOPED_TRACE(collected);
        g.enterLevel(4);
        GameManager& gm = g.gm();
        eng::Ref player = g.findTag("player");
        // Children 1.. are the papers on the character; one extra stands for the invariant.
        for (int i = 0; i <= collected; ++i)
            g.engine.world().create("carried", eng::Realm::Scene, player);
        std::size_t children = player->childCount();
        std::size_t papers = g.allNamed("paper").size();
        gm.countstries = collected;
        setDoor(g, true);
        gm.ResetObjectStats();
        EXPECT_EQ(gm.countstries, 0);
        EXPECT_FALSE(doorOpen(g));
        g.frames(1);
        // The reset takes children off for counts 1 to 4. For 0 and 5 it removes none, yet it
        // still clears the counter and closes the door.
        std::size_t removed = collected >= 1 && collected <= 4 ? collected : 0;
        EXPECT_EQ(player->childCount(), children - removed);
        EXPECT_EQ(player->child(0)->name(), "Body");
        std::vector<eng::Ref> now = g.allNamed("paper");
        // A full set of four also brings a new paper into the scene, at one of the three places.
        // Other counts add none.
        ASSERT_EQ(now.size(), papers + (collected == 4 ? 1 : 0));
        if (collected == 4) {
            EXPECT_NE(placeOf(now.back()), -1);
        }
    }
}

TEST(LevelReset, SpawnPaperPlacesByTheirOdds) {
    GameHarness g;
    g.enterLevel(4);
    ASSERT_TRUE(g.findTag("paper"));  // an existing paper does not stop a new one
    // The expected shares fit a one in three chance at each try: 1/3 for the first place, 2/3 *
    // 1/3 = 2/9 for the second, and the remaining 4/9 for the last. In 4500 draws that is about
    // 1500, 1000 and 2000.
    const int n = 4500;
    int count[3] = {};
    eng::World& w = g.engine.world();
    for (int i = 0; i < n; ++i) {
        std::size_t before = w.roots(eng::Realm::Scene).size();
        g.gm().SpawnPaper();
        ASSERT_EQ(w.roots(eng::Realm::Scene).size(), before + 1);
        // The newest root is last in the list, which is how the new copy is told from the paper
        // already in the scene.
        eng::Ref copy = w.roots(eng::Realm::Scene).back();
        ASSERT_TRUE(copy->compareTag("paper"));
        int at = placeOf(copy);
        ASSERT_NE(at, -1);
        ++count[at];
        w.destroyNow(copy);
    }
    // The margin of 0.03 is 135 draws out of 4500, roughly four standard deviations, so chance
    // alone seldom fails the test.
    EXPECT_NEAR(count[0] / double(n), 1.0 / 3, 0.03);
    EXPECT_NEAR(count[1] / double(n), 2.0 / 9, 0.03);
    EXPECT_NEAR(count[2] / double(n), 4.0 / 9, 0.03);
}

}  // namespace
}  // namespace game::test
