// The camera trailing the character on levels 20 and 29, and the screen set-up of both scenes.
#include "camera/camera_follow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/render/camera.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

// Plays the real game silently to check how the main camera trails the character on levels 20 and
// 29, what aspect it has in each scene, and how the menu handles its music, the back key and the
// Quit control. Each test enters a scene through the harness, steps frames of 1/60 s and reads the
// result back. A scene change replaces the objects, so the camera is looked up by tag again each
// time and a reference to it must not be kept across one.
eng::GameObject& camera(GameHarness& g) {
    return *g.findTag("MainCamera");
}

TEST(CameraFollow, FollowsOnLevels20And29WithTheirOffsets) {
    struct Row {
        int level;
        bool follows;
        eng::Vec3 offset;
    };
    // Levels 19, 21 and 28 sit right beside the two that follow, so a rule such as "from level 20
    // on" would fail here.
    const Row rows[] = {{1, false, {}},  {19, false, {}}, {20, true, {0.4f, 0.5f, -1}},
                        {21, false, {}}, {28, false, {}}, {29, true, {0.4f, 10.28f, -1}}};
    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        g.enterLevel(r.level);
        eng::Vec3 start = camera(g).position();
        g.seconds(3);  // the character lands and the camera settles
        auto* follow = camera(g).get<CameraFollow>();
        // This has to be the fatal kind of check, because the lines below dereference follow.
        ASSERT_EQ(follow != nullptr, r.follows);
        if (!r.follows) {
            EXPECT_EQ(camera(g).position(), start);
            continue;
        }
        EXPECT_EQ(follow->offset, r.offset);
        EXPECT_EQ(follow->smoothspeed, 0.125f);
        EXPECT_EQ(follow->target, g.findTag("player"));
        eng::Vec3 aim = g.findTag("player")->position() + r.offset;
        eng::Vec3 at = camera(g).position();
        EXPECT_NEAR(at.x, aim.x, 1e-3f);
        EXPECT_NEAR(at.y, aim.y, 1e-3f);
        EXPECT_NEAR(at.z, aim.z, 1e-3f);
    }
}

// Each physics step covers one eighth of the remaining way, in all three components.
TEST(CameraFollow, CoversAnEighthPerPhysicsStep) {
    GameHarness g;
    g.enterLevel(20);
    // The character must be at rest first: aim is worked out once and has to stay valid through
    // the four steps.
    g.seconds(3);
    eng::Vec3 aim = g.findTag("player")->position() + camera(g).get<CameraFollow>()->offset;
    // The three components differ in size and sign, so one that is skipped or swapped shows up. In
    // x the gap should go 8, 7, 6.125, 5.359, 4.689.
    camera(g).setPosition(aim + eng::Vec3{8, -4, 16});
    eng::Vec3 gap = camera(g).position() - aim;
    for (int step = 1; step <= 4; ++step) {
        g.engine.frame(g.engine.clock().fixedDeltaTime);  // exactly one physics step
        // What remains after a step is 1 - 0.125, the smoothspeed checked in the test above.
        gap = gap * 0.875f;
        eng::Vec3 now = camera(g).position() - aim;
        EXPECT_NEAR(now.x, gap.x, 1e-3f) << step;
        EXPECT_NEAR(now.y, gap.y, 1e-3f) << step;
        EXPECT_NEAR(now.z, gap.z, 1e-3f) << step;
    }
    // It lags behind a character that walks, then settles on it once it stops.
    g.engine.input().setKey(eng::Key::Right, true);
    g.frames(40);
    eng::Vec3 p = g.findTag("player")->position();
    // 0.4 is level 20's x offset and 0.1 the least lag accepted: with the character at x = 5 the
    // camera aims for 5.4 and must still be short of 5.3.
    EXPECT_LT(camera(g).position().x, p.x + 0.4f - 0.1f);
    g.engine.input().setKey(eng::Key::Right, false);
    g.seconds(3);
    EXPECT_NEAR(camera(g).position().x, g.findTag("player")->position().x + 0.4f, 1e-3f);
}

// The skip removes the character while the camera that follows it lives on until the reload, so
// the camera has to cope with a target that is gone.
TEST(CameraFollow, StandsStillAfterASkip) {
    for (int level : {20, 29}) {
        SCOPED_TRACE(level);
        GameHarness g;
        g.enterLevel(level);
        g.seconds(1);
        g.engine.input().setKey(eng::Key::Right, true);
        g.frames(10);  // the camera is on its way
        // Emptied just before the skip, so that the search for errors below sees only what the
        // skip and the wait cause.
        eng::Log::instance().clear();
        g.gm().SkipLevel();
        g.frames(1);
        ASSERT_FALSE(g.findTag("player").alive());
        eng::Vec3 held = camera(g).position();
        // 50 frames are about 0.83 s, which ends before the reload does its work.
        for (int i = 0; i < 50; ++i) {  // the reload comes after a second
            g.frames(1);
            ASSERT_EQ(camera(g).position(), held) << i;
        }
        for (auto& line : eng::Log::instance().lines())
            EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
        // Now 111 frames, 1.85 s, have passed since the skip, so the next level is in. Neither 21
        // nor 30 has a following camera, and isSkip is static, so it must have been reset by then.
        g.seconds(1);
        EXPECT_EQ(g.gm().getCurrentLevel(), level + 1);
        EXPECT_FALSE(GameManager::isSkip);
        EXPECT_EQ(camera(g).get<CameraFollow>(), nullptr);
    }
}

TEST(AdjustScreen, WideScreenInTheLevelSceneOnly) {
    GameHarness g;
    // Kept as a plain number, since the menu's camera does not outlive the change to the level.
    float menuAspect = camera(g).get<eng::Camera>()->aspect;
    g.enterLevel(1);
    EXPECT_EQ(camera(g).get<eng::Camera>()->aspect, 1.7777778f);
    g.engine.requestScene(0);
    g.frames(2);
    EXPECT_EQ(camera(g).get<eng::Camera>()->aspect, menuAspect);
}

// The line that the screen set-up writes comes last at the menu's start.
TEST(AdjustScreen, MenuMusicFollowsTheSavedSetting) {
    struct Row {
        int stored;  // -1: no key
        const char* line;
        bool playing;
    };
    // A missing key and 0 both mean music on, and a value other than 0 means muted, hence the 7.
    // The last row repeats the first after two muted ones, to show that muting does not linger
    // once the key is gone.
    const Row rows[] = {{-1, "unmuted", true},
                        {0, "unmuted", true},
                        {1, "muted", false},
                        {7, "muted", false},
                        {-1, "unmuted", true}};
    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        if (r.stored < 0)
            g.engine.prefs().deleteKey("ismusicmute");
        else
            g.engine.prefs().setInt("ismusicmute", r.stored);
        g.enterLevel(1);  // the level's music switch must not carry into the menu
        eng::Log::instance().clear();
        g.engine.requestScene(0);
        g.frames(2);
        auto& lines = eng::Log::instance().lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text, r.line);
        EXPECT_EQ(camera(g).get<eng::AudioSource>()->isPlaying(), r.playing);
    }
}

TEST(AdjustScreen, BackKeyQuitsFromTheMenuOnly) {
    GameHarness g;
    int quits = 0;
    // Counts the requests in place of ending the program.
    g.engine.services().quit = [&] { ++quits; };
    // Press and release each get a frame of their own, so that every call counts as a new press.
    auto back = [&] {
        g.engine.input().setKey(eng::Key::Escape, true);
        g.frames(1);
        g.engine.input().setKey(eng::Key::Escape, false);
        g.frames(1);
    };
    back();
    EXPECT_EQ(quits, 1);
    for (int level : {1, 13, 22, 27}) {
        g.enterLevel(level);
        back();
    }
    EXPECT_EQ(quits, 1);
    g.engine.requestScene(0);
    g.frames(2);
    back();
    EXPECT_EQ(quits, 2);
}

TEST(QuitControl, ShownWhereTheProgramCanQuitHiddenInAPage) {
    GameHarness desktop;
    EXPECT_TRUE(desktop.engine.world().findByName("Quit"));
    GameHarness page;
    page.engine.services().quitOffered = false;
    // The harness has already loaded the menu with quitting offered, so the menu must be loaded
    // again for the changed setting to show.
    page.engine.requestScene(0);
    page.frames(2);
    EXPECT_FALSE(page.engine.world().findByName("Quit"));
}

}  // namespace
}  // namespace game::test
