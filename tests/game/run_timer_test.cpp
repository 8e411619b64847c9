// The run timer's run is kept across restarts: a game closed in the middle of a run and started
// again goes on with the run it had (to within the few seconds between two keeps), the level it
// was on is not given a best time it was not timed for, and New Game still starts a new run.
#include "game/run_timer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

// One run of the program on the store at `path`: the engine, its systems and the menu.
struct Program {
    eng::Engine engine;
    explicit Program(const std::string& path) : engine(config(path)) {
        eng::makeStandardSystems(engine);
        applyGameSettings(engine);
        std::vector<std::string> errors;
        EXPECT_TRUE(engine.loadScene(0, errors));
        frames(1);
    }
    static eng::EngineConfig config(const std::string& path) {
        eng::EngineConfig c = harnessConfig();
        c.prefsPath = path;
        return c;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
    }
    void play(int level) {
        engine.prefs().setInt("levels", level);
        engine.requestScene(1);
        frames(2);
    }
    RunTimer& timer() { return *RunTimer::instance; }
};

TEST(RunTimer, TheRunGoesOnAfterARestart) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("paperdoor-run-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.txt").string();
    std::filesystem::remove(path);
    int before = 0;
    {
        Program first(path);
        first.play(1);
        first.frames(400);
        first.play(2);  // a level change keeps the run at once
        first.frames(1000);
        before = first.timer().runFrames;
        EXPECT_GT(before, 1300);
    }
    Program second(path);
    EXPECT_GE(second.timer().runFrames, before - 300);
    EXPECT_LE(second.timer().runFrames, before);
    const int resumed = second.timer().runFrames;
    second.play(2);
    second.frames(60);
    EXPECT_EQ(second.timer().level, 2);
    EXPECT_GE(second.timer().runFrames, resumed + 60);
    // Won straight after the restart: level 2 was not timed from its start, so no best time.
    auto player = [&] { return second.engine.world().findByTag("player"); };
    player()->setPosition(eng::Vec2{0.05f, 3.01f});
    second.frames(10);
    player()->setPosition(eng::Vec2{17.0f, 1.0f});
    second.frames(5);
    EXPECT_EQ(GameManager::Instance->getCurrentLevel(), 3);
    EXPECT_EQ(second.engine.prefs().getInt("best_2", 0), 0);
    // The next one, entered and won in this run, gets its best time.
    second.frames(200);
    player()->setPosition(eng::Vec2{0.05f, 3.01f});
    second.frames(10);
    player()->setPosition(eng::Vec2{17.0f, 1.0f});
    second.frames(5);
    EXPECT_GT(second.engine.prefs().getInt("best_3", 0), 200);
    // New Game: the next level 1 starts a new run.
    second.engine.prefs().deleteKey("levels");
    second.play(1);
    second.frames(10);
    EXPECT_LT(second.timer().runFrames, 20);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace game::test
