// What the character's contacts and zones mean, by the other object's tag and the level.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/render/sprite.hpp"
#include "player/player_controls.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

PlayerControls& controls(GameHarness& g) {
    return *g.findTag("player")->get<PlayerControls>();
}

template <class V>
V& hidden(PlayerControls& pc, const char* name) {
    return *static_cast<V*>(eng::classInfoOf<PlayerControls>().field(name)->addr(&pc));
}
bool& grounded(GameHarness& g) {
    return hidden<bool>(controls(g), "isgrounded");
}

eng::GameObject& probe(GameHarness& g, const char* tag) {
    eng::Ref o = g.engine.world().create("probe");
    o->setTag(tag);
    return *o;
}

// High above everything, so that no real contact touches the latch while a test reads it.
void liftIntoTheAir(GameHarness& g) {
    g.findTag("player")->setPosition(eng::Vec2{-17.29f, 60});
    g.frames(2);
}

// One press of Jump; true when it jumped (the count went up).
bool pressJump(GameHarness& g) {
    int before = g.gm().jumpcounts;
    g.engine.input().setKey(eng::Key::Space, true);
    g.frames(1);
    g.engine.input().setKey(eng::Key::Space, false);
    g.frames(1);
    return g.gm().jumpcounts == before + 1;
}

bool doorOpen(GameHarness& g) {
    return g.gm().animatorDoor->getBool("dooropen");
}

TEST(PlayerContacts, OnlyFloorTagsAllowAJump) {
    const std::pair<const char*, bool> rows[] = {
        {"ground", true},  {"ground2", true}, {"ground3", true},  {"ground4", true},
        {"ground5", true}, {"Ground", false}, {"ground6", false}, {"ground ", false},
        {"spike", false},  {"door", false},   {"player", false},  {"", false}};
    GameHarness g;
    g.enterLevel(1);
    liftIntoTheAir(g);
    for (auto [tag, jumps] : rows) {
        SCOPED_TRACE(tag);
        grounded(g) = false;
        controls(g).onContactStay(probe(g, tag));
        EXPECT_EQ(pressJump(g), jumps);
    }
    // A touch of anything else never clears the latch.
    grounded(g) = true;
    controls(g).onContactStay(probe(g, "spike"));
    EXPECT_TRUE(grounded(g));
}

TEST(PlayerContacts, ContactEndByLevel) {
    struct Row {
        int level;
        bool groundedAfter;
        bool buttonAfter;
    };
    const Row rows[] = {{1, false, true}, {17, false, false}, {22, false, true},
                        {23, true, true}, {24, false, true},  {26, false, true}};
    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        g.enterLevel(r.level);
        liftIntoTheAir(g);
        for (const char* tag : {"ground", "spike", ""}) {
            grounded(g) = !r.groundedAfter;
            g.gm().door2button->setActive(true);
            controls(g).onContactEnd(probe(g, tag));
            EXPECT_EQ(grounded(g), r.groundedAfter) << tag;
            EXPECT_EQ(g.gm().door2button->activeSelf(), r.buttonAfter) << tag;
        }
    }
}

// Real floors: after leaving the ground, a second press jumps in the air only on level 23.
TEST(PlayerContacts, AirJumpAfterAContactEndsOnlyOnLevel23) {
    for (auto [level, airJump] : {std::pair{1, false}, {22, false}, {23, true}}) {
        SCOPED_TRACE(level);
        GameHarness g;
        g.enterLevel(level);
        g.seconds(1);
        ASSERT_TRUE(grounded(g));
        ASSERT_TRUE(pressJump(g));
        g.frames(12);
        EXPECT_EQ(grounded(g), airJump);
        EXPECT_GT(g.findTag("player")->get<eng::Rigidbody2D>()->velocity().y, 0.0f);
        float y = g.findTag("player")->position().y;
        EXPECT_GT(y, -0.2f);
        EXPECT_EQ(pressJump(g), airJump);
    }
}

TEST(PlayerContacts, Level17DoorButtonFollowsTheSecondDoorZone) {
    GameHarness g;
    g.enterLevel(17);
    liftIntoTheAir(g);
    eng::GameObject& button = *g.gm().door2button;
    PlayerControls& pc = controls(g);
    ASSERT_FALSE(button.activeSelf());

    pc.onZoneStay(probe(g, "paper"));
    EXPECT_FALSE(button.activeSelf());
    pc.onZoneStay(probe(g, "door2"));
    EXPECT_TRUE(button.activeSelf());
    pc.onZoneExit(probe(g, "spike"));
    EXPECT_TRUE(button.activeSelf());
    // Any ended contact hides it; the next step inside the zone shows it again.
    pc.onContactEnd(probe(g, "ground"));
    EXPECT_FALSE(button.activeSelf());
    pc.onZoneStay(probe(g, "door2"));
    EXPECT_TRUE(button.activeSelf());
    pc.onZoneExit(probe(g, "door2"));
    EXPECT_FALSE(button.activeSelf());

    // The real second door: inside shows the button, outside hides it.
    eng::Ref door2 = g.findTag("door2");
    ASSERT_TRUE(door2.alive());
    g.findTag("player")->setPosition(door2->position());
    g.frames(3);
    EXPECT_TRUE(button.activeSelf());
    liftIntoTheAir(g);
    EXPECT_FALSE(button.activeSelf());
}

TEST(PlayerContacts, DoorButtonOnLevels26And27AfterTheRedButton) {
    struct Row {
        int level;
        bool pressed, disabled;
        bool shown;
    };
    const Row rows[] = {{26, true, false, true},  {27, true, false, true},
                        {25, true, false, false}, {28, true, false, false},
                        {17, true, false, false}, {26, false, false, false},
                        {27, true, true, false}};
    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.level << " pressed " << r.pressed << " disabled " << r.disabled);
        g.enterLevel(r.level);
        liftIntoTheAir(g);
        g.gm().ispressed = r.pressed;
        g.gm().disablebutton = r.disabled;
        for (const char* tag : {"anything", "spike", "levelclear"}) {
            g.gm().door2button->setActive(false);
            controls(g).onZoneStay(probe(g, tag));
            EXPECT_EQ(g.gm().door2button->activeSelf(), r.shown) << tag;
        }
    }

    // Entering the red button presses it; then any zone shows the door button.
    g.enterLevel(26);
    liftIntoTheAir(g);
    controls(g).onZoneEnter(*g.findTag("redbutton"));
    EXPECT_TRUE(g.gm().ispressed);
    controls(g).onZoneStay(probe(g, "x"));
    EXPECT_TRUE(g.gm().door2button->activeSelf());
}

// A button that is gone (levels 26-27 remove it) is neither shown nor hidden, and the rest of
// the rule still runs.
TEST(PlayerContacts, RemovedDoorButtonChangesNothing) {
    GameHarness g;
    for (int level : {17, 26, 27}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        liftIntoTheAir(g);
        g.engine.world().destroyNow(g.gm().door2button);
        g.gm().ispressed = true;
        eng::Log::instance().clear();
        PlayerControls& pc = controls(g);
        pc.onZoneStay(probe(g, "door2"));
        pc.onZoneExit(probe(g, "door2"));
        grounded(g) = true;
        pc.onContactEnd(probe(g, "ground"));
        EXPECT_FALSE(grounded(g));
        g.frames(10);
        EXPECT_FALSE(g.gm().door2button.alive());
        for (auto& line : eng::Log::instance().lines())
            EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
    }
    // The real way: the second door removes the button and the level still advances.
    g.enterLevel(26);
    liftIntoTheAir(g);
    g.gm().ispressed = true;
    controls(g).onZoneStay(probe(g, "x"));
    g.gm().seconddoor();
    g.frames(1);
    EXPECT_FALSE(g.gm().door2button.alive());
    controls(g).onZoneStay(probe(g, "x"));
    controls(g).onZoneExit(probe(g, "door2"));
    g.seconds(1.2f);
    EXPECT_EQ(g.gm().getCurrentLevel(), 27);
}

// A spike sends the character back, drops a carried paper's copy (except on level 4, whose copies
// the reset removes by count) and resets the level.
TEST(PlayerContacts, SpikeWithAndWithoutAPaper) {
    struct Row {
        int level;
        int papers;            // papers entered before the spike
        size_t carriedKids;    // the character's children while carrying
        bool doorClosedAfter;  // the reset closed the door
    };
    const Row rows[] = {{1, 0, 1, true},  {1, 1, 2, true}, {3, 0, 1, false},
                        {3, 1, 1, false}, {4, 0, 1, true}, {4, 3, 4, true}};
    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << r.level << " papers " << r.papers);
        g.enterLevel(r.level);
        liftIntoTheAir(g);
        eng::Ref player = g.findTag("player");
        eng::Ref body = player->child(0);
        for (int i = 0; i < r.papers; ++i) {
            controls(g).onZoneEnter(*g.findTag("paper"));
            g.frames(1);
        }
        EXPECT_EQ(controls(g).ispaper, r.papers > 0);
        EXPECT_EQ(player->childCount(), r.carriedKids);
        g.gm().animatorDoor->setBool("dooropen", true);

        controls(g).onZoneEnter(probe(g, "spike"));
        eng::Vec3 p = player->position();
        EXPECT_FLOAT_EQ(p.x, -17.29f);
        EXPECT_FLOAT_EQ(p.y, 2.13f);
        EXPECT_FLOAT_EQ(p.z, 0.0f);
        EXPECT_FALSE(controls(g).ispaper);
        g.frames(1);
        EXPECT_EQ(player->childCount(), 1u);
        EXPECT_EQ(player->child(0), body);
        EXPECT_EQ(doorOpen(g), !r.doorClosedAfter);
        if (r.level != 3) {
            EXPECT_TRUE(g.findTag("paper").alive());
        }
        if (r.level == 4) {
            EXPECT_EQ(g.gm().countstries, 0);
        }
    }
}

TEST(PlayerContacts, PaperByLevel) {
    struct Row {
        int level;
        bool copy, removed, opensDoor;
    };
    const Row rows[] = {{1, true, true, true},
                        {3, false, false, false},
                        {9, true, true, false},
                        {20, true, true, true}};
    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        g.enterLevel(r.level);
        liftIntoTheAir(g);
        eng::Ref player = g.findTag("player");
        eng::Ref paper = g.findTag("paper");
        g.gm().animatorDoor->setBool("dooropen", r.level == 9);
        controls(g).onZoneEnter(*paper);
        g.frames(1);
        EXPECT_TRUE(controls(g).ispaper);
        EXPECT_EQ(player->childCount(), r.copy ? 2u : 1u);
        if (r.copy) {
            eng::Vec3 local = player->child(1)->localPosition();
            EXPECT_FLOAT_EQ(local.x, -0.72f);
            EXPECT_FLOAT_EQ(local.y, 0.69f);
        }
        EXPECT_EQ(paper.alive(), !r.removed);
        EXPECT_EQ(doorOpen(g), r.opensDoor);
    }

    // Level 4: the first three papers each bring a new one; the fourth opens the door.
    g.enterLevel(4);
    liftIntoTheAir(g);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(doorOpen(g)) << i;
        controls(g).onZoneEnter(*g.findTag("paper"));
        g.frames(1);
        EXPECT_EQ(g.gm().countstries, i);
        EXPECT_EQ(g.findTag("paper").alive(), i < 4) << i;
    }
    EXPECT_TRUE(doorOpen(g));
    EXPECT_EQ(g.findTag("player")->childCount(), 5u);
}

TEST(PlayerContacts, GraveRedButtonAndSecretLayer) {
    GameHarness g;
    // A grave stops running and jumping on any level.
    for (int level : {1, 28}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        liftIntoTheAir(g);
        controls(g).onZoneEnter(probe(g, "grave"));
        EXPECT_EQ(controls(g).speed, 0.0f);
        EXPECT_EQ(controls(g).jumpforce, 0.0f);
    }

    // A secret layer: level 24 sends the character back and drops the paper; 23 fires spikes;
    // elsewhere nothing.
    for (int level : {1, 22, 23, 24}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        liftIntoTheAir(g);
        eng::Ref player = g.findTag("player");
        if (g.findTag("paper").alive()) {
            controls(g).onZoneEnter(*g.findTag("paper"));
            g.frames(1);
        }
        bool carried = controls(g).ispaper;
        size_t kids = player->childCount();
        eng::Vec3 before = player->position();
        int spikes = static_cast<int>(g.engine.world().roots(eng::Realm::Scene).size());
        controls(g).onZoneEnter(probe(g, "secretlayer"));
        g.frames(1);
        int added = static_cast<int>(g.engine.world().roots(eng::Realm::Scene).size()) - spikes;
        if (level == 24) {
            EXPECT_FLOAT_EQ(player->position().x, -15.0f);
            EXPECT_FALSE(controls(g).ispaper);
            EXPECT_EQ(player->childCount(), 1u);
        } else {
            EXPECT_FLOAT_EQ(player->position().x, before.x);
            EXPECT_EQ(controls(g).ispaper, carried);
            EXPECT_EQ(player->childCount(), kids);
            EXPECT_EQ(added > 1, level == 23) << added;  // the probe is one more root
        }
    }
}

// The level-clear zone stops the character at once and starts the advance; each entry advances.
// Through the door the character takes what it carries: nothing of it, the paper's copy on it
// included, is drawn after the frame it went in.
TEST(PlayerContacts, ThePaperCarriedGoesThroughTheDoorWithTheCharacter) {
    GameHarness g;
    g.enterLevel(1);
    g.seconds(0.5f);
    g.findTag("player")->setPosition(eng::Vec2{0.05f, 3.01f});
    g.frames(10);
    eng::Ref player = g.findTag("player");
    ASSERT_TRUE(controls(g).ispaper);
    eng::Vec2 lo, hi;
    ASSERT_TRUE(eng::drawnBounds(*player, lo, hi));
    controls(g).onZoneEnter(*g.findTag("levelclear"));
    g.frames(1);
    EXPECT_FALSE(eng::drawnBounds(*player, lo, hi)) << "drawn from " << lo.x << "," << lo.y;
}

TEST(PlayerContacts, LevelClearStopsAndAdvances) {
    struct Row {
        int level, entries, next;
    };
    const Row rows[] = {{1, 1, 2}, {1, 2, 3}, {20, 2, 22}, {24, 2, 26}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.level << " x" << r.entries);
        GameHarness g;
        g.enterLevel(r.level);
        g.seconds(0.5f);
        g.engine.input().setKey(eng::Key::Right, true);
        g.frames(20);
        eng::Ref player = g.findTag("player");
        for (int i = 0; i < r.entries; ++i) controls(g).onZoneEnter(*g.findTag("levelclear"));
        EXPECT_EQ(g.engine.prefs().getInt("levels"), r.next);
        EXPECT_FALSE(player->child(0)->activeSelf());
        liftIntoTheAir(g);
        g.frames(5);
        auto* body = player->get<eng::Rigidbody2D>();
        EXPECT_EQ(body->velocity().x, 0.0f);
        EXPECT_LT(body->velocity().y, 0.0f);  // still falls
        int jumps = g.gm().jumpcounts;
        grounded(g) = true;
        g.engine.input().setKey(eng::Key::Space, true);
        g.frames(1);
        EXPECT_EQ(body->velocity().y, 0.0f);  // a jump of no force
        EXPECT_EQ(g.gm().jumpcounts, jumps + 1);
        g.engine.input().setKey(eng::Key::Space, false);
        g.engine.input().setKey(eng::Key::Right, false);
        g.seconds(2);
        EXPECT_EQ(g.gm().getCurrentLevel(), r.next);
    }
}

// Off until the scene data gives the game manager the level-transition controller: the level
// start looks it up only up to level 25, so on 26-30 the zone's slide call fails, the advance never
// starts and the character is left standing with no speed.
TEST(PlayerContacts, LevelClearAdvancesFromTheLateLevels) {
    for (int level : {26, 27, 28, 29}) {
        SCOPED_TRACE(level);
        GameHarness g;
        g.enterLevel(level);
        g.findTag("player")->setPosition(g.findTag("levelclear")->position());
        g.seconds(2.5f);
        EXPECT_EQ(g.gm().getCurrentLevel(), level + 1);
    }
}

// The real zone behind the door, walked into.
TEST(PlayerContacts, WalkingIntoTheExitWinsLevel1) {
    GameHarness g;
    g.enterLevel(1);
    eng::Ref exit = g.findTag("levelclear");
    g.findTag("player")->setPosition(exit->position() + eng::Vec3{-3, 0, 0});
    g.engine.input().setKey(eng::Key::Right, true);
    g.seconds(1.5f);
    EXPECT_EQ(g.engine.prefs().getInt("levels"), 2);
    EXPECT_EQ(controls(g).speed, 0.0f);
    g.seconds(1.6f);
    EXPECT_EQ(g.gm().getCurrentLevel(), 2);
}

}  // namespace
}  // namespace game::test
