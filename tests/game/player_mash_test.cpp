// Careless hands: mashed keys, both directions at once, the back key anywhere and several
// on-screen controls held together never break the character.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/physics/rigidbody_2d.hpp"
#include "engine/ui/ui_system.hpp"
#include "player/player_controls.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

constexpr eng::Key kKeys[] = {eng::Key::Left,  eng::Key::Right, eng::Key::A,  eng::Key::D,
                              eng::Key::Space, eng::Key::W,     eng::Key::Up, eng::Key::Escape};

// A repeatable storm of key changes, with stretches of both directions held and of every
// on-screen movement control held by its own finger.
void mash(GameHarness& g, std::uint32_t seed, int frames) {
    eng::Input& in = g.engine.input();
    eng::UiSystem& ui = g.system<eng::UiSystem>();
    for (int f = 0; f < frames; ++f) {
        seed = seed * 1664525u + 1013904223u;
        for (std::size_t k = 0; k < std::size(kKeys); ++k)
            if (seed >> (8 + k) & 1u && (seed >> 20) % 3 == 0)
                in.setKey(kKeys[k], !in.key(kKeys[k]));
        if (f % 60 == 20) {
            in.setKey(eng::Key::Left, true);
            in.setKey(eng::Key::Right, true);
        }
        if (f % 90 == 45) {
            int id = 10;
            for (const char* control : {"Left", "Right", "JumpButton"})
                if (eng::Ref c = g.find(control)) ui.pressObject(c, id++);
        }
        if (f % 90 == 70)
            for (int id = 10; id < 13; ++id) ui.releasePointer(id);
        g.frames(1);
    }
    for (eng::Key k : kKeys) in.setKey(k, false);
    for (int id = 10; id < 13; ++id) ui.releasePointer(id);
}

void expectNoErrorFromOurs() {
    for (auto& line : eng::Log::instance().lines()) {
        if (line.level != eng::LogLevel::Error) continue;
        for (const char* who : {"PlayerControls", "CameraFollow", "AdjustScreen"})
            EXPECT_EQ(line.text.find(who), std::string::npos) << line.text;
    }
}

TEST(PlayerMash, EveryLevelStillMovesAfterMashing) {
    GameHarness g;
    for (int level = 1; level <= 30; ++level) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        g.seconds(0.5f);
        eng::Log::instance().clear();
        mash(g, static_cast<std::uint32_t>(level), 240);
        g.seconds(2);  // a back-key win on level 13 reloads meanwhile
        expectNoErrorFromOurs();
        EXPECT_EQ(g.engine.clock().timeScale, 1.0f);

        eng::Ref p = g.findTag("player");
        ASSERT_TRUE(p.alive());
        auto& pc = *p->get<PlayerControls>();
        ASSERT_GT(pc.speed, 0.0f);
        // Both directions held cancel out; letting one go walks the other way.
        g.engine.input().setKey(eng::Key::Left, true);
        g.engine.input().setKey(eng::Key::Right, true);
        g.frames(20);
        EXPECT_EQ(p->get<eng::Rigidbody2D>()->velocity().x, 0.0f);
        g.engine.input().setKey(eng::Key::Left, false);
        float x = p->position().x;
        g.frames(30);
        g.engine.input().setKey(eng::Key::Right, false);
        if (!p.alive()) continue;  // a hazard of this level removed the character meanwhile
        float way = g.gm().getCurrentLevel() == 7 ? -1.0f : 1.0f;
        EXPECT_GT((p->position().x - x) * way, 0.3f);
    }
}

// Off until the world's sides are closed: running off the start ledge to the left (or off the
// landing to the right) falls for ever, with no floor, wall or spike to send the character back.
TEST(PlayerMash, RunningOffASideLeavesTheLevelWinnable) {
    for (eng::Key way : {eng::Key::Left, eng::Key::Right}) {
        for (int level : {1, 10, 21, 29}) {
            SCOPED_TRACE(testing::Message()
                         << level << (way == eng::Key::Left ? " left" : " right"));
            GameHarness g;
            g.enterLevel(level);
            if (way == eng::Key::Right) g.findTag("player")->setPosition(eng::Vec2{19, 0});
            g.engine.input().setKey(way, true);
            g.seconds(3);
            g.engine.input().setKey(way, false);
            g.seconds(3);
            eng::Vec3 p = g.findTag("player")->position();
            EXPECT_GT(p.y, -12.0f);
            EXPECT_LT(std::abs(p.x), 21.3f);
        }
    }
}

}  // namespace
}  // namespace game::test
