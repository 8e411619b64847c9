#include <gtest/gtest.h>

#include <stdexcept>

#include "core_fixture.hpp"

namespace coretest {
namespace {

using eng::Ref;
using eng::Sequence;
using eng::Wait;

/// Runs a scripted sequence; each step notes "tag:<game time>" in the journal.
struct Stepper : eng::Behaviour {
    ENG_BEHAVIOUR(Stepper)
    static void reflect(eng::ClassBuilder<Stepper>& c) { c.op("Go", &Stepper::Go); }

    std::vector<float> waits{0.5f, 0.5f};
    int reached = 0;  // how many waits are over
    bool done = false;

    Sequence Go() {
        for (float w : waits) {
            co_await Wait{w};
            ++reached;
        }
        done = true;
    }
    /// Removes its own object in the middle of a step, then goes on and waits again.
    Sequence RemoveSelf() {
        co_await Wait{0.1f};
        gameObject().world().destroyNow(object());
        ++reached;
        co_await Wait{0.1f};
        ++reached;
    }
    Sequence Throws() {
        co_await Wait{0.1f};
        throw eng::MissingObject("missing object");
    }
};

/// A game manager whose operation raises the level, stores it, then waits.
struct Raiser : eng::Behaviour {
    ENG_BEHAVIOUR(Raiser)
    static void reflect(eng::ClassBuilder<Raiser>& c) { c.op("Next", &Raiser::Next); }
    int level = 1;
    int stored = 0;
    Sequence Next() {
        ++level;
        stored = level;
        co_await Wait{1.0f};
        level = 100;
    }
};

class SequenceTest : public CoreTest {
public:
    SequenceTest() {
        eng::Registry::instance().add<Stepper>();
        eng::Registry::instance().add<Raiser>();
    }
    Stepper& stepper(const char* name = "S") { return world().create(name)->add<Stepper>(); }
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
};

TEST_F(SequenceTest, WaitsInGameTime) {
    Stepper& s = stepper();
    s.startSequence(s.Go());
    EXPECT_EQ(s.reached, 0);
    frames(4);
    EXPECT_EQ(s.reached, 0);
    frames(1);  // 0.5 s
    EXPECT_EQ(s.reached, 1);
    frames(5);
    EXPECT_EQ(s.reached, 2);
    EXPECT_TRUE(s.done);
    EXPECT_EQ(world().scheduler().count(), 0u);
}

TEST_F(SequenceTest, AWaitEndsInTheFrameThatReachesItEvenWithInexactFloats) {
    // 3 × 0.1f falls a hair short of 0.3f as floats; the wait is still over after 3 frames.
    Stepper& s = stepper();
    s.waits = {0.3f};
    s.startSequence(s.Go());
    frames(3);
    EXPECT_TRUE(s.done);
}

TEST_F(SequenceTest, FollowsTheTimeScaleAndStandsStillAtZero) {
    Stepper& s = stepper();
    s.waits = {1.0f};
    s.startSequence(s.Go());
    engine.clock().timeScale = 0;
    frames(100);
    EXPECT_FALSE(s.done);
    engine.clock().timeScale = 2;
    frames(4);
    EXPECT_FALSE(s.done);
    frames(1);
    EXPECT_TRUE(s.done);
}

TEST_F(SequenceTest, AZeroWaitResumesInTheNextFrame) {
    // Started by a frame handler, a zero wait still lets one frame go by.
    Stepper& s = stepper();
    s.waits = {0.0f, 0.0f};
    Probe& starter = probe("Starter");
    starter.updated = [&](Probe& p) {
        if (p.value++ == 0) s.startSequence(s.Go());
    };
    frame();
    EXPECT_EQ(s.reached, 0);
    frame();
    EXPECT_EQ(s.reached, 1);
    frame();
    EXPECT_EQ(s.reached, 2);
}

TEST_F(SequenceTest, ResumesAfterTheFrameHandlers) {
    Stepper& s = stepper();
    s.waits = {0.1f};
    Probe& watcher = probe("Watcher");
    std::vector<bool> doneDuringUpdate;
    watcher.updated = [&](Probe&) { doneDuringUpdate.push_back(s.done); };
    s.startSequence(s.Go());
    frame(0.1f);
    EXPECT_TRUE(s.done);
    EXPECT_EQ(doneDuringUpdate, std::vector<bool>{false});
}

TEST_F(SequenceTest, StartedInsideAnOperationRunsAtOnceToItsFirstWait) {
    // The operation's effects before the first wait are visible as soon as the call returns.
    Raiser& r = world().create("Manager")->add<Raiser>();
    r.classInfo().op("Next")->call(r);
    EXPECT_EQ(r.level, 2);
    EXPECT_EQ(r.stored, 2);
    frames(10);
    EXPECT_EQ(r.level, 100);
}

TEST_F(SequenceTest, EndsWithItsOwnerWhereverItStands) {
    Stepper& s = stepper();
    s.startSequence(s.Go());
    frames(5);
    ASSERT_EQ(s.reached, 1);
    world().destroyNow(s.object());
    EXPECT_EQ(world().scheduler().count(), 0u);
    frames(10);  // the frame must not be resumed (ASan would see the freed behaviour)
}

TEST_F(SequenceTest, EndsWithTheObjectWhoseMemberItIs) {
    // Started by one object with another object's member coroutine: either removal ends it.
    Stepper& owner = stepper("Owner");
    Stepper& member = stepper("Member");
    owner.startSequence(member.Go());
    world().destroyNow(member.object());
    EXPECT_EQ(world().scheduler().count(), 0u);
    frames(10);
    EXPECT_EQ(owner.reached, 0);
}

TEST_F(SequenceTest, EndsWhenItsSceneUnloadsButAKeptOwnersGoesOn) {
    Stepper& inScene = stepper("InScene");
    Stepper& kept = stepper("Kept");
    world().keep(kept.object());
    inScene.startSequence(inScene.Go());
    kept.startSequence(kept.Go());
    ASSERT_TRUE(load(R"({"objects": [{"name": "Next scene"}]})"));
    EXPECT_EQ(world().scheduler().count(), 1u);
    frames(10);
    EXPECT_TRUE(kept.done);
}

TEST_F(SequenceTest, ASequenceThatRemovesItsOwnObjectStopsSafely) {
    Stepper& s = stepper();
    Ref obj = s.object();
    s.startSequence(s.RemoveSelf());
    frames(1);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(world().scheduler().count(), 0u);
    frames(5);
    EXPECT_FALSE(logged("error"));
}

TEST_F(SequenceTest, AnErrorInsideASequenceIsLoggedAndOthersGoOn) {
    Stepper& bad = stepper("Bad");
    Stepper& good = stepper("Good");
    good.waits = {0.2f};
    bad.startSequence(bad.Throws());
    good.startSequence(good.Go());
    frames(2);
    EXPECT_TRUE(good.done);
    EXPECT_TRUE(logged("sequence on Bad: missing object"));
    EXPECT_EQ(world().scheduler().count(), 0u);
}

TEST_F(SequenceTest, ASequenceStartedByASequenceRunsAtOnceToItsFirstWait) {
    Stepper& outer = stepper("Outer");
    Raiser& r = world().create("Manager")->add<Raiser>();
    int levelRightAfterStart = 0;
    outer.startSequence([](Stepper& o, Raiser& m, int& seen) -> Sequence {
        co_await Wait{0.1f};
        o.startSequence(m.Next());
        seen = m.level;
    }(outer, r, levelRightAfterStart));
    frames(1);
    EXPECT_EQ(levelRightAfterStart, 2);
    frames(10);
    EXPECT_EQ(r.level, 100);
}

}  // namespace
}  // namespace coretest
