// Hazards and scripted events that move by themselves in game time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/colliders.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/label.hpp"
#include "game/spike_movement.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

// Checks hazards and scripted sequences against game time: spikes that slide, fall or chase,
// lasers that blink, stairs that expire, and the timed scripts that end in a reload. A test enters
// a level, which starts that level's own sequences, or calls the game manager to start one, then
// steps frames and looks just before and just after each expected moment. Objects are held as
// Refs, whose alive() still answers after the object is destroyed. The constant below is the
// harness's frame length and serves as the unit for timing tolerances.
constexpr double kFrame = 1.0 / 60.0;

// The clock has already run for a few frames when a level is entered, so tests take a start value
// and work with differences.
double now(GameHarness& g) {
    return g.engine.clock().time();
}

// Looks at top-level objects only, not at their children, and keeps the world's order, which the
// tests that index the result rely on.
std::vector<eng::Ref> rootsNamed(GameHarness& g, const std::string& name) {
    std::vector<eng::Ref> out;
    for (const eng::Ref& r : g.engine.world().roots(eng::Realm::Scene))
        if (r->name() == name) out.push_back(r);
    return out;
}

bool logged(const char* text) {
    return eng::Log::instance().contains(text);
}

// Level 24's secret layer sends the character back as a laser does: there, and only there, a
// laser is drawn over it, reaching as far as the zone does, from the level's start on.
TEST(Hazards, TheZoneThatActsLikeALaserOnLevel24IsDrawnAsOneThereOnly) {
    GameHarness g;
    for (int level = 1; level <= 30; ++level) {
        g.enterLevel(level);
        eng::Ref layer = g.find("SecretLayer");
        if (!layer) continue;  // level 23 takes it away
        eng::Vec2 lo, hi;
        const bool drawn = eng::drawnBounds(*layer, lo, hi);
        EXPECT_EQ(drawn, level == 24) << level;
        if (level != 24 || !drawn) continue;
        const auto* box = layer->get<eng::BoxCollider2D>();
        ASSERT_TRUE(box);
        const eng::Vec2 c = layer->position().xy(), half = box->size * 0.5f;
        // The drawing may be larger than the zone but not smaller by more than 0.05 a side: a box
        // 4 wide centred on x = 10 needs lo.x at most 8.05 and hi.x at least 11.95.
        EXPECT_LE(lo.x, c.x - half.x + 0.05f);
        EXPECT_GE(hi.x, c.x + half.x - 0.05f);
        EXPECT_LE(lo.y, c.y - half.y + 0.05f);
        EXPECT_GE(hi.y, c.y + half.y - 0.05f);
    }
}

TEST(Hazards, SpikeMovementByLevel) {
    struct Row {
        int level;
        int k;
        float vx, vy;  // world units per second
    };
    // On level 23 k scales the speed and its sign picks the direction; on 18 a k of -1 still moves
    // right, at 8. The rows with zeros are levels where the same component stays put.
    const Row rows[] = {{23, 1, 18, 0},  {23, -1, -18, 0}, {23, 3, 54, 0}, {18, -1, 8, 0},
                        {15, 1, 0, -12}, {1, 1, 0, 0},     {14, 1, 0, 0},  {16, 1, 0, 0},
                        {24, 1, 0, 0},   {28, 1, 0, 0}};
    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << r.level << " k " << r.k);
        g.enterLevel(r.level);
        eng::Ref o = g.engine.world().create("mover");
        o->setLocalPosition({1, 2, 0.5f});
        o->setLocalRotation(30);  // the motion ignores rotation
        o->add<SpikeMovement>().k = r.k;
        // 30 frames are half a second, hence the 0.5 below: on level 23 with k = 3, x goes from 1
        // to 1 + 54 * 0.5 = 28.
        g.frames(30);
        EXPECT_NEAR(o->position().x, 1 + r.vx * 0.5f, 1e-3f);
        EXPECT_NEAR(o->position().y, 2 + r.vy * 0.5f, 1e-3f);
        EXPECT_FLOAT_EQ(o->position().z, 0.5f);
    }
}

TEST(Hazards, SceneSpikeWallChasesOnlyOnLevel18) {
    GameHarness g;
    for (int level : {1, 18}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        // The wall is reached by its place in the hierarchy, so reordering the first children
        // under BackGround would make this pick another object.
        eng::Ref wall = g.findTag("BackGround")->child(0)->child(0)->child(0)->child(0);
        ASSERT_NE(wall->get<SpikeMovement>(), nullptr);
        float x0 = wall->position().x;
        g.seconds(1);
        EXPECT_NEAR(wall->position().x - x0, level == 18 ? 8.0f : 0.0f, 1e-3f);
    }
}

TEST(Hazards, Level23SlidingSpikes) {
    GameHarness g;
    g.enterLevel(23);
    std::size_t before = g.engine.world().roots(eng::Realm::Scene).size();
    g.gm().spawnspike();
    const auto& roots = g.engine.world().roots(eng::Realm::Scene);
    ASSERT_EQ(roots.size(), before + 2);
    // New roots go to the end of the list, so the old count is the index of the first spike of the
    // pair.
    eng::Ref a = roots[before], b = roots[before + 1];
    EXPECT_FLOAT_EQ(a->localRotation(), 90);
    EXPECT_FLOAT_EQ(b->localRotation(), -90);
    EXPECT_EQ(a->get<SpikeMovement>()->k, -1);
    EXPECT_EQ(b->get<SpikeMovement>()->k, 1);
    int done = 0;
    // Targets are total frames since the spawn, and each pass steps only the difference. The
    // spikes start at x = 20 and -20 and cross: at frame 60 they are at 2 and -2. Frame 179 is the
    // last one checked before their three seconds are up.
    for (int target : {0, 30, 60, 120, 179}) {
        g.frames(target - done);
        done = target;
        float t = target / 60.0f;
        ASSERT_TRUE(a.alive() && b.alive()) << target;
        EXPECT_NEAR(a->position().x, 20 - 18 * t, 1e-3f) << target;
        EXPECT_NEAR(a->position().y, 5.63f, 1e-3f);
        EXPECT_NEAR(b->position().x, -20 + 18 * t, 1e-3f) << target;
        EXPECT_NEAR(b->position().y, 7, 1e-3f);
    }
    g.frames(2);
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(b.alive());

    // Every call makes its own pair.
    g.gm().spawnspike();
    g.gm().spawnspike();
    EXPECT_EQ(rootsNamed(g, "spike").size(), 4u);
}

// One fake spike as observed: born and gone are seconds since the level's start, and gone stays -1
// while the spike has not been seen to vanish.
struct Life {
    eng::Ref obj;
    double born = 0, gone = -1;
};

TEST(Hazards, Level15FakeSpikesFallInARhythm) {
    GameHarness g;
    g.enterLevel(15);
    const double start = now(g);
    std::vector<Life> lives;
    std::size_t most = 0;
    for (int f = 0; f < 11 * 60; ++f) {
        std::vector<eng::Ref> live = rootsNamed(g, "fakeSpike");
        most = std::max(most, live.size());
        for (eng::Ref r : live) {
            // The spikes share one name, so they are told apart by object.
            auto it =
                std::find_if(lives.begin(), lives.end(), [&](const Life& l) { return l.obj == r; });
            if (it == lives.end()) {
                lives.push_back({r, now(g) - start});
                EXPECT_NEAR(r->position().x, 3.36f, 1e-3f);
                EXPECT_NEAR(r->position().y, 33.2f, 0.21f);  // at most one frame of fall
            } else {
                // Falls at 12 units per second from 33.2, so one second after it is first seen it
                // should be near 21.2. One frame of fall is 0.2, which the tolerance just covers.
                EXPECT_NEAR(r->position().y, 33.2f - 12 * (now(g) - start - it->born), 0.21f);
            }
        }
        for (Life& l : lives)
            if (l.gone < 0 && !l.obj.alive()) l.gone = now(g) - start;
        g.frames(1);
    }
    // Each lives 4 s and a new one comes every 2.5 s, so two overlap for 1.5 s, and the first is
    // gone before the third appears at 5 s.
    EXPECT_EQ(most, 2u);
    ASSERT_EQ(lives.size(), 5u);  // at 0, 2.5, 5, 7.5 and 10 seconds
    for (std::size_t i = 0; i < lives.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lives[i].born, 2.5 * static_cast<double>(i), 1.5 * kFrame);
        // The spikes born at 7.5 and 10 s outlive the 11 s watched, so they have no end to check.
        if (lives[i].gone >= 0) {
            EXPECT_NEAR(lives[i].gone - lives[i].born, 4.0, 1.5 * kFrame);
        }
    }
    // Without this the lifetime check above could be passed over for every spike.
    EXPECT_GE(lives[0].gone, 0);
}

TEST(Hazards, SequencesWaitInGameTimeAndEndWithTheScene) {
    GameHarness g;
    g.enterLevel(15);
    g.seconds(1);
    ASSERT_EQ(rootsNamed(g, "fakeSpike").size(), 1u);
    eng::Ref first = rootsNamed(g, "fakeSpike")[0];
    g.engine.clock().timeScale = 0;
    // Five seconds of frames would be enough for new spikes to fall and the first to expire if the
    // waits ran on real time.
    g.seconds(5);
    EXPECT_EQ(rootsNamed(g, "fakeSpike").size(), 1u);  // no new one, and the first still there
    EXPECT_TRUE(first.alive());
    g.engine.clock().timeScale = 1;
    // Three seconds of game time in all: the second spike came at 2.5 and the first lasts until 4.
    g.seconds(2);
    EXPECT_EQ(rootsNamed(g, "fakeSpike").size(), 2u);

    // Reloaded as another level mid-wait: nothing more falls.
    g.enterLevel(1);
    g.seconds(6);
    EXPECT_TRUE(rootsNamed(g, "fakeSpike").empty());

    // Back on 15: one stream again, not two.
    g.enterLevel(15);
    g.seconds(3);
    EXPECT_EQ(rootsNamed(g, "fakeSpike").size(), 2u);
}

TEST(Hazards, Level24LasersBlink) {
    GameHarness g;
    g.enterLevel(24);
    const double start = now(g);
    std::vector<eng::Ref> lasers = rootsNamed(g, "laser");
    ASSERT_EQ(lasers.size(), 2u);
    eng::Ref t = lasers[1], t2 = lasers[0];  // t is the rotated one
    ASSERT_FLOAT_EQ(t->localRotation(), 90);
    // Within one cycle of 5.3 s: when each laser shows.
    struct Span {
        double from, to;
        bool t, t2;
    };
    const Span cycle[] = {{0, 2.0, false, false},
                          {2.0, 3.0, true, false},
                          {3.0, 3.5, false, true},
                          {3.5, 4.3, false, false},
                          {4.3, 5.3, true, true}};
    int checked = 0;
    for (int f = 0; f < 3 * 318; ++f) {
        // Folds the time into one cycle: 13 s becomes 2.4, where only t shows.
        double at = std::fmod(now(g) - start, 5.3);
        for (const Span& s : cycle) {
            // A switch may land a frame to either side of its nominal time, so samples within 1.5
            // frames of a span's edges are left out.
            if (at < s.from + 1.5 * kFrame || at > s.to - 1.5 * kFrame) continue;
            ASSERT_EQ(t->activeSelf(), s.t) << (now(g) - start);
            ASSERT_EQ(t2->activeSelf(), s.t2) << (now(g) - start);
            ++checked;
        }
        g.frames(1);
    }
    // Three cycles make 954 frames, and the edges take out about 45 of them. The bound makes sure
    // that the checks really ran.
    EXPECT_GT(checked, 800);
}

TEST(Hazards, FlashThenTheNextLevelSixSecondsLater) {
    GameHarness g;
    g.enterLevel(28);
    GameManager* first = &g.gm();
    // A Ref is kept because the reload destroys this manager; after that, first must not be used,
    // and g.gm() gives the new one.
    eng::Ref manager = first->gameObject().ref();
    eng::Ref flash = first->papersprite;
    ASSERT_FALSE(flash->activeSelf());
    eng::Log::instance().clear();
    first->Flash();
    EXPECT_TRUE(flash->activeSelf());
    g.seconds(5.9f);
    EXPECT_FALSE(logged("skipcall"));
    EXPECT_EQ(g.engine.prefs().getInt("levels", 0), 28);
    g.seconds(0.2f);
    EXPECT_TRUE(logged("skipcall"));
    EXPECT_EQ(g.engine.prefs().getInt("levels", 0), 29);
    // The next level is stored at once, but the scene is reloaded only about a second later, so
    // the old manager is still there.
    EXPECT_TRUE(manager.alive());
    g.seconds(1);
    EXPECT_FALSE(manager.alive());
    EXPECT_EQ(g.gm().getCurrentLevel(), 29);
    EXPECT_EQ(g.title(), "29. Is Now Or Never! LAST HOPE!");
}

TEST(Hazards, Level27StairsLiveFiveSecondsEach) {
    GameHarness g;
    g.enterLevel(27);
    GameManager& gm = g.gm();
    gm.spawnwall({-2, 1});
    EXPECT_EQ(gm.door, g.engine.resources().load("pvtstairs"));
    g.seconds(1);
    gm.spawnwall({4, -3});
    std::vector<eng::Ref> stairs = rootsNamed(g, "pvtstairs");
    ASSERT_EQ(stairs.size(), 2u);
    // The stairs appear 3.5 to the right of the given point and 1 above it: (-2, 1) gives (1.5,
    // 2).
    EXPECT_NEAR(stairs[0]->position().x, 1.5f, 1e-3f);
    EXPECT_NEAR(stairs[0]->position().y, 2, 1e-3f);
    EXPECT_NEAR(stairs[1]->position().x, 7.5f, 1e-3f);
    EXPECT_NEAR(stairs[1]->position().y, -2, 1e-3f);
    // The first stairs are now 4.9 s old and the second 3.9 s; the next 0.2 s takes only the first
    // past five.
    g.seconds(3.9f);
    EXPECT_EQ(rootsNamed(g, "pvtstairs").size(), 2u);
    g.seconds(0.2f);
    EXPECT_EQ(rootsNamed(g, "pvtstairs").size(), 1u);
    EXPECT_TRUE(stairs[1].alive());
    g.seconds(1);
    EXPECT_TRUE(rootsNamed(g, "pvtstairs").empty());
}

// The script's steps fall at 6, 8, 11 and 13 s, each checked shortly before and after: the
// character goes, the map is switched off, jumpcounts rises from 30 to 50, and the same level is
// reloaded with the character back.
TEST(Hazards, DestroyPlayerScript) {
    GameHarness g;
    g.enterLevel(17);
    GameManager* gm = &g.gm();
    eng::Ref manager = gm->gameObject().ref();
    eng::Ref map = gm->backgroundmap;
    ASSERT_EQ(map->realm(), eng::Realm::Scene);
    gm->startSequence(gm->destroyplayer());
    g.seconds(5.9f);
    EXPECT_TRUE(g.findTag("player"));
    // Overwritten so that the title check below can pass only if the script writes the text again.
    gm->LevelTextUpdate->text = "stale";
    g.seconds(0.2f);
    EXPECT_FALSE(g.findTag("player"));
    EXPECT_EQ(gm->jumpcounts, 30);
    EXPECT_EQ(g.title(), "17. Wierd Door");
    g.seconds(1.8f);
    EXPECT_TRUE(map->activeSelf());
    g.seconds(0.2f);
    EXPECT_FALSE(map->activeSelf());
    g.seconds(2.8f);
    EXPECT_EQ(gm->jumpcounts, 30);
    g.seconds(0.2f);
    EXPECT_EQ(gm->jumpcounts, 50);
    g.seconds(1.8f);
    EXPECT_TRUE(manager.alive());
    g.seconds(0.3f);
    EXPECT_FALSE(manager.alive());
    EXPECT_EQ(g.gm().getCurrentLevel(), 17);
    EXPECT_TRUE(g.findTag("player"));
}

}  // namespace
}  // namespace game::test
