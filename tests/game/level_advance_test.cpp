// The level advance on every stored value a file may hold, the 32-bit extremes included.
#include <climits>

#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

// A stored level out of 1-30 plays as the nearest level; the store keeps it until the skip
// saves the next one.
TEST(LevelAdvance, AnyStoredLevelPlaysWithin1To30AndAdvancesToAt30) {
    struct Row {
        int stored, played, next;
    };
    const Row rows[] = {
        {INT_MIN, 1, 2},   {-4, 1, 2},   {-1, 1, 2},   {1, 1, 2},    {24, 24, 25},
        {29, 29, 30},      {30, 30, 30}, {31, 30, 30}, {77, 30, 30}, {INT_MAX - 1, 30, 30},
        {INT_MAX, 30, 30},
    };
    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        g.enterLevel(r.stored);
        ASSERT_EQ(g.gm().getCurrentLevel(), r.played);
        EXPECT_EQ(g.engine.prefs().getInt("levels"), r.stored);
        g.gm().SkipLevel();
        EXPECT_EQ(g.gm().getCurrentLevel(), r.next);
        EXPECT_EQ(g.engine.prefs().getInt("levels"), r.next);
        g.seconds(2);
        EXPECT_EQ(g.gm().getCurrentLevel(), r.next);
    }
}

// The top level's skip hides the skip control: there is no second advance from it.
TEST(LevelAdvance, ASkipFromAboveTheTopStopsAt30) {
    GameHarness g;
    g.enterLevel(INT_MAX);
    g.gm().SkipLevel();
    EXPECT_EQ(g.engine.prefs().getInt("levels"), 30);
    EXPECT_FALSE(g.find("SkipLevel"));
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
