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
