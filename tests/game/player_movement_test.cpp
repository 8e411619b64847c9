// The character's movement: jumps, reversed controls, facing, gravity and the back-key levels.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "player/player_controls.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

// Runs the character through real engine frames and checks what key presses do to its velocity,
// facing, animator and the game manager's counters. Small helpers fetch the tagged character and
// its components afresh on each call, so a level change between two calls leaves no old reference
// behind. Tests create a GameHarness, enter a level, usually let a second pass so that the
// character stands, then set keys and step frames. Fields that PlayerControls keeps to itself are
// read by name through the engine's class information.
eng::GameObject& character(GameHarness& g) {
    return *g.findTag("player");
}
// Dereferences the component lookup unchecked, so call it while a tagged character is in the
// scene, that is after enterLevel.
PlayerControls& controls(GameHarness& g) {
    return *character(g).get<PlayerControls>();
}
eng::Rigidbody2D& body(GameHarness& g) {
    return *character(g).get<eng::Rigidbody2D>();
}

template <class V>
V& hidden(PlayerControls& pc, const char* name) {
    // The address comes back untyped and the cast checks nothing, so V must be the field's exact
    // type. The name is plain text: renaming the field in PlayerControls breaks callers at run
    // time, not at compile time.
    return *static_cast<V*>(eng::classInfoOf<PlayerControls>().field(name)->addr(&pc));
}

// Holds the key for one frame and releases it for another, so a following tap counts as a new
// press. Two frames have passed on return; tests that must see the press frame itself set the key
// directly instead.
void tap(GameHarness& g, eng::Key k) {
    g.engine.input().setKey(k, true);
    g.frames(1);
    g.engine.input().setKey(k, false);
    g.frames(1);
}

// Standing on the start ledge, presses Jump `presses` times, landing in between.
int groundJumps(GameHarness& g, int presses) {
    int jumps = 0;
    for (int i = 0; i < presses; ++i) {
        int before = g.gm().jumpcounts;
        tap(g, eng::Key::Space);
        // A refused press leaves the counter alone and adds nothing here: five presses on level 2
        // return 3.
        if (g.gm().jumpcounts > before) ++jumps;
        // A jump needs the ground, so the next press has to wait for the landing.
        g.seconds(1.5f);
    }
    return jumps;
}

TEST(PlayerMovement, Level2StopsAtThreeJumps) {
    for (auto [level, allowed] : {std::pair{1, 5}, {2, 3}, {12, 5}}) {
        SCOPED_TRACE(level);
        GameHarness g;
        g.enterLevel(level);
        g.seconds(1);
        EXPECT_EQ(groundJumps(g, 5), allowed);
        // Refused presses are not counted either: on level 2 the counter stays at 3 after five
        // presses.
        EXPECT_EQ(g.gm().jumpcounts, allowed);
    }
    // A spike's reset gives level 2 its three jumps back.
    GameHarness g;
    g.enterLevel(2);
    g.seconds(1);
    ASSERT_EQ(groundJumps(g, 4), 3);
    // Putting the character on the spike sets off the reset through contact; the wait after it
    // also covers the landing.
    g.findTag("player")->setPosition(g.findTag("spike")->position());
    g.seconds(1.5f);
    EXPECT_EQ(g.gm().jumpcounts, 0);
    EXPECT_EQ(groundJumps(g, 4), 3);
}

TEST(PlayerMovement, AJumpNeedsTheGroundAndCountsEvenWithoutForce) {
    GameHarness g;
    g.enterLevel(18);
    g.seconds(1);
    ASSERT_EQ(g.title(), "18. Make It Balance\t 0 = 0 = 0");
    // In the air: nothing, not counted.
    character(g).setPosition(eng::Vec2{-17.29f, 40});
    // Lets gravity give the character a downward speed to compare with.
    g.frames(2);
    eng::Vec2 v = body(g).velocity();
    tap(g, eng::Key::Space);
    EXPECT_EQ(g.gm().jumpcounts, 0);
    // Still falling, and faster: a jump would have turned the velocity upwards.
    EXPECT_LT(body(g).velocity().y, v.y);
    EXPECT_EQ(g.title(), "18. Make It Balance\t 0 = 0 = 0");
    // Time to fall back from height 40, since the next part needs the ground.
    g.seconds(3);

    // A grave takes the force away; a press on the ground still jumps "up" at 0, counted.
    eng::Ref grave = g.engine.world().create("grave");
    grave->setTag("grave");
    // Calls the zone callback directly, so the grave needs no collider and no overlap.
    controls(g).onZoneEnter(*grave);
    ASSERT_EQ(controls(g).jumpforce, 0.0f);
    ASSERT_TRUE(hidden<bool>(controls(g), "isgrounded"));
    g.engine.input().setKey(eng::Key::Space, true);
    g.frames(1);
    // Read on the press frame. A jump sets the velocity to zero sideways and jumpforce upwards,
    // and jumpforce is now 0, so the counter and the title's middle number are what show that it
    // happened.
    EXPECT_EQ(body(g).velocity().x, 0.0f);
    EXPECT_EQ(body(g).velocity().y, 0.0f);
    EXPECT_EQ(g.gm().jumpcounts, 1);
    EXPECT_EQ(g.title(), "18. Make It Balance\t 0 = 1 = 0");
}

// Walking: the axis sets the speed (reversed on level 7), facing turns with the velocity and
// stays when it stops; the walk animation follows.
TEST(PlayerMovement, DirectionFacingAndWalk) {
    struct Row {
        int level;
        eng::Key key;
        float sign;  // of the horizontal velocity
    };
    // Level 7 turns both the arrows and the letters round: Right gives -1 while Left and A give 1.
    // D on level 10 goes the usual way.
    const Row rows[] = {{1, eng::Key::Right, 1}, {1, eng::Key::Left, -1}, {7, eng::Key::Right, -1},
                        {7, eng::Key::Left, 1},  {10, eng::Key::D, 1},    {7, eng::Key::A, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.level << " key " << static_cast<int>(r.key));
        GameHarness g;
        g.enterLevel(r.level);
        g.seconds(1);
        // The starting scale stands for facing right; facing left is the same size with the sign
        // flipped.
        float scale = character(g).localScale().x;
        float x = character(g).position().x;
        g.engine.input().setKey(r.key, true);
        g.frames(30);
        float vx = body(g).velocity().x;
        // Multiplying by the sign lets one check serve both directions: Right on level 7 gives a
        // negative speed, which times -1 is above 0.
        EXPECT_GT(vx * r.sign, 0.0f);
        EXPECT_GT((character(g).position().x - x) * r.sign, 0.1f);
        bool left = r.sign < 0;
        EXPECT_EQ(hidden<bool>(controls(g), "isleft"), left);
        EXPECT_FLOAT_EQ(character(g).localScale().x, left ? -scale : scale);
        EXPECT_TRUE(character(g).get<eng::Animator>()->getBool("iswalk"));

        // Released: the axis eases back to 0, then the character stands, facing as it was.
        g.engine.input().setKey(r.key, false);
        g.frames(30);
        EXPECT_EQ(body(g).velocity().x, 0.0f);
        EXPECT_FALSE(character(g).get<eng::Animator>()->getBool("iswalk"));
        EXPECT_EQ(hidden<bool>(controls(g), "isleft"), left);
        EXPECT_FLOAT_EQ(character(g).localScale().x, left ? -scale : scale);
        EXPECT_FLOAT_EQ(character(g).localScale().y, 1.0f);
    }
}

TEST(PlayerMovement, TheJumpFrameIsNotAWalk) {
    GameHarness g;
    g.enterLevel(1);
    g.seconds(1);
    g.engine.input().setKey(eng::Key::Right, true);
    g.frames(20);
    ASSERT_TRUE(character(g).get<eng::Animator>()->getBool("iswalk"));
    // Right stays held, so the stop on the next frame comes from the jump and not from a released
    // key.
    g.engine.input().setKey(eng::Key::Space, true);
    g.frames(1);
    EXPECT_EQ(body(g).velocity().x, 0.0f);
    // The jump replaces the whole velocity, so the speed equals jumpforce exactly on this frame.
    EXPECT_EQ(body(g).velocity().y, controls(g).jumpforce);
    EXPECT_FALSE(character(g).get<eng::Animator>()->getBool("iswalk"));
    // With Right still down, the axis takes over again and the walk resumes in mid-air.
    g.frames(2);
    EXPECT_GT(body(g).velocity().x, 0.0f);
    EXPECT_TRUE(character(g).get<eng::Animator>()->getBool("iswalk"));
}

TEST(PlayerMovement, MoonGravityOnlyOnLevel10) {
    GameHarness g;
    for (int level : {1, 9, 10, 11, 20, 29}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        // 7 matches neither expected value, so the check passes only if the game writes the scale
        // itself during the next frame.
        body(g).gravityScale = 7;
        g.frames(1);
        EXPECT_FLOAT_EQ(body(g).gravityScale, level == 10 ? 0.98f : 3.2f);
    }
}

// Level 13: the back key wins; the character drops through the floor until the reload.
TEST(PlayerMovement, BackKeyWinsLevel13) {
    GameHarness g;
    g.enterLevel(13);
    g.seconds(1);
    float y = character(g).position().y;
    tap(g, eng::Key::Escape);
    // The win is saved at once, while level 14 itself starts after the slide.
    EXPECT_EQ(g.engine.prefs().getInt("levels"), 14);
    EXPECT_FALSE(character(g).child(0)->activeSelf());
    // With its collider off, the character has nothing to rest on the floor with, hence the drop
    // checked below.
    EXPECT_FALSE(character(g).get<eng::CapsuleCollider2D>()->enabled());
    g.frames(30);
    EXPECT_EQ(g.findTag("levelslide")->get<eng::Animator>()->currentState(), "Shown");
    EXPECT_LT(character(g).position().y, y - 1);
    g.seconds(1.6f);
    EXPECT_EQ(g.gm().getCurrentLevel(), 14);
    // The reload brings a character with its child and collider switched on again.
    EXPECT_TRUE(character(g).child(0)->activeSelf());
    EXPECT_TRUE(character(g).get<eng::CapsuleCollider2D>()->enabled());
}

TEST(PlayerMovement, BackKeyOpensTheDoorOnLevel22EveryTime) {
    GameHarness g;
    g.enterLevel(22);
    for (int i = 0; i < 3; ++i) {
        // Shuts the door before each press, so an opening left over from the round before cannot
        // pass the check.
        g.gm().animatorDoor->setBool("dooropen", false);
        tap(g, eng::Key::Escape);
        EXPECT_TRUE(g.gm().animatorDoor->getBool("dooropen")) << i;
    }
    EXPECT_EQ(g.gm().getCurrentLevel(), 22);
}

// Looks at top-level scene objects alone; stairs placed under a parent would not be counted.
int stairs(GameHarness& g) {
    int n = 0;
    for (const eng::Ref& r : g.engine.world().roots(eng::Realm::Scene))
        if (r->name() == "pvtstairs") ++n;
    return n;
}

TEST(PlayerMovement, BackKeyBuildsStairsOnLevel27OnlyWhilePaused) {
    GameHarness g;
    g.enterLevel(27);
    g.seconds(1);
    tap(g, eng::Key::Escape);
    EXPECT_EQ(stairs(g), 0);
    g.gm().pauseGame();
    ASSERT_TRUE(g.gm().ispause);
    // One position serves both stairs: the character does not move while paused, so the two
    // presses build at the same spot, 3.5 to the right and 1 up.
    eng::Vec3 at = character(g).position();
    tap(g, eng::Key::Escape);
    tap(g, eng::Key::Escape);
    ASSERT_EQ(stairs(g), 2);
    for (const eng::Ref& r : g.engine.world().roots(eng::Realm::Scene)) {
        if (r->name() != "pvtstairs") continue;
        EXPECT_NEAR(r->position().x, at.x + 3.5f, 1e-3f);
        EXPECT_NEAR(r->position().y, at.y + 1.0f, 1e-3f);
    }
    g.gm().resumeGame();
    tap(g, eng::Key::Escape);
    // The count stays at 2: the stairs built while paused remain, and the press after resuming
    // adds none.
    EXPECT_EQ(stairs(g), 2);
    EXPECT_EQ(g.gm().getCurrentLevel(), 27);
}

// Every other level ignores the back key here.
TEST(PlayerMovement, BackKeyElsewhereChangesNothing) {
    GameHarness g;
    int quits = 0;
    // Counts requests to quit, so a back key that leaves the game shows up at the end as a number
    // above 0.
    g.engine.services().quit = [&] { ++quits; };
    for (int level : {1, 2, 12, 14, 21, 23, 26, 28, 30}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        g.seconds(1);
        eng::Vec3 p = character(g).position();
        bool door = g.gm().animatorDoor->getBool("dooropen");
        tap(g, eng::Key::Escape);
        // Gives a delayed level change time to show before the level is compared.
        g.seconds(2);
        EXPECT_EQ(g.gm().getCurrentLevel(), level);
        EXPECT_EQ(g.engine.prefs().getInt("levels"), level);
        EXPECT_NEAR(character(g).position().x, p.x, 1e-3f);
        EXPECT_EQ(g.gm().animatorDoor->getBool("dooropen"), door);
        EXPECT_TRUE(character(g).child(0)->activeSelf());
    }
    EXPECT_EQ(quits, 0);
}

}  // namespace
}  // namespace game::test
