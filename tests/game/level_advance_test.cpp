// The level advance on every stored value a file may hold, the 32-bit extremes included.
#include <climits>

#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

TEST(LevelAdvance, AnyStoredLevelAdvancesWithoutOverflowAndStopsAt30) {
    struct Row {
        int stored, next;
    };
    const Row rows[] = {
        {INT_MIN, INT_MIN + 1},
        {-4, -3},
        {-1, 0},
        {1, 2},
        {24, 25},
        {29, 30},
        {30, 30},
        {31, 30},
        {77, 30},
        {INT_MAX - 1, 30},
        {INT_MAX, 30},
    };
    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        g.enterLevel(r.stored);
        ASSERT_EQ(g.gm().getCurrentLevel(), r.stored);
        g.gm().SkipLevel();
        EXPECT_EQ(g.gm().getCurrentLevel(), r.next);
        EXPECT_EQ(g.engine.prefs().getInt("levels"), r.next);
        g.seconds(2);
        // A stored 0 reads as missing: the scene start makes it level 1.
        EXPECT_EQ(g.gm().getCurrentLevel(), r.next == 0 ? 1 : r.next);
    }
}

TEST(LevelAdvance, TwoAdvancesFromTheTopStillStopAt30) {
    GameHarness g;
    g.enterLevel(INT_MAX);
    g.gm().SkipLevel();
    g.gm().SkipLevel();
    EXPECT_EQ(g.engine.prefs().getInt("levels"), 30);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Sees every frame drawn: which level the current game manager says, and whether the character
// is there, as the picture is made.
struct DrawWatch : eng::System {
    GameHarness& g;
    std::vector<std::string> halfBuilt;
    int drawn = 0;
    explicit DrawWatch(GameHarness& h) : g(h) {}
    void render(float) override {
        ++drawn;
        if (g.engine.activeScene() != 1) return;
        GameManager* gm = GameManager::Instance.get();
        const int level = gm ? gm->getCurrentLevel() : 0;
        if (level == 0 || (!g.findTag("player") && !GameManager::isSkip))
            halfBuilt.push_back("frame " + std::to_string(drawn) + ": level " +
                                std::to_string(level));
    }
};

TEST(LevelAdvance, NoFrameIsDrawnBetweenALoadAndTheEndOfItsStarts) {
    GameHarness g;
    DrawWatch watch(g);
    g.engine.addSystem(&watch);
    g.enterLevel(15);
    for (int i = 0; i < 3; ++i) {
        g.gm().SkipLevel();
        g.seconds(3);
    }
    g.engine.removeSystem(&watch);
    EXPECT_EQ(g.gm().getCurrentLevel(), 18);
    EXPECT_TRUE(watch.halfBuilt.empty())
        << watch.halfBuilt.size() << " frames, first " << watch.halfBuilt.front();
}

}  // namespace
}  // namespace game::test
