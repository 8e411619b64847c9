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
