/*
 * Removes objects at once, at the end of a frame and after a delay, then checks what handles,
 * handlers and the live count show. A Ref reads as null once its object is gone, so the tests look
 * at removed objects through Refs and not through Probe references. Probe handlers issue removals
 * in the middle of a frame, and the journal shows which handlers ran and in what order.
 */
#include <gtest/gtest.h>

#include "core_fixture.hpp"

namespace coretest {
namespace {

using eng::Ref;

class RemovalTest : public CoreTest {};

TEST_F(RemovalTest, ARefComparesNoneOnceItsSlotIsReused) {
    Ref old = world().create("Old");
    Ref copy = old;
    world().destroyNow(old);
    Ref fresh = world().create("Fresh");
    // Without the same index the checks below would prove nothing about a reused slot, so the test
    // stops here.
    ASSERT_EQ(fresh.index(), copy.index()) << "the freed slot is reused";
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_TRUE(copy == nullptr);
    EXPECT_FALSE(copy == fresh);
    EXPECT_FALSE(copy.sameId(fresh));
    EXPECT_THROW((void)copy->name(), eng::MissingObject);
    EXPECT_EQ(fresh->name(), "Fresh");
}

TEST_F(RemovalTest, TwoRemovedObjectsAreBothNone) {
    Ref a = world().create("A"), b = world().create("B");
    EXPECT_FALSE(a == b);
    world().destroyNow(a);
    world().destroyNow(b);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == Ref{});
}

TEST_F(RemovalTest, RemovingNoneDoesNothing) {
    Ref gone = world().create("Gone");
    world().destroyNow(gone);
    std::size_t live = world().liveCount();
    world().destroyNow({});
    world().destroyNow(gone);
    world().destroyAtFrameEnd(gone);
    world().destroyAfter(gone, 1);
    // The frame gives the queued requests a chance to act before the count is compared.
    frame();
    EXPECT_EQ(world().liveCount(), live);
}

TEST_F(RemovalTest, RemovingAParentRemovesItsSubtreeChildrenFirst) {
    Probe& parent = probe("Parent");
    Probe& child = probe("Child", parent.object());
    Probe& grandchild = probe("Grandchild", child.object());
    Ref p = parent.object(), c = child.object(), g = grandchild.object();
    journal().clear();
    world().destroyNow(p);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"Grandchild.destroy", "Child.destroy", "Parent.destroy"}));
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(g, nullptr);
}

TEST_F(RemovalTest, AnObjectRemovedAtOnceGetsNoFurtherHandlersThatFrame) {
    Probe& first = probe("First");
    Probe& second = probe("Second");
    Ref victim = second.object();
    // First was created before Second and updates first, so Second is gone before its turn comes.
    first.updated = [&](Probe&) { world().destroyNow(victim); };
    frame();
    EXPECT_EQ(calls("update"), std::vector<std::string>{"First.update"});
}

TEST_F(RemovalTest, DestroyHandlersMayMarkMoreObjectsForTheSameFrameEnd) {
    Probe& a = probe("A");
    Ref b = world().create("B");
    Ref aRef = a.object();
    // B is marked only while the removal of A is under way, so that same frame end must pick it up
    // too.
    a.destroyed = [&](Probe&) { world().destroyAtFrameEnd(b); };
    world().destroyAtFrameEnd(aRef);
    frame();
    EXPECT_EQ(aRef, nullptr);
    EXPECT_EQ(b, nullptr);
}

// Frames of 0.1 s; the frame (1-based) at whose end the object is gone.
int removalFrame(RemovalTest& t, Ref obj, int limit = 100) {
    for (int i = 1; i <= limit; ++i) {
        t.frame(0.1f);
        if (obj == nullptr) return i;
    }
    // Still alive after the limit; -1 can't be mistaken for a frame number.
    return -1;
}

TEST_F(RemovalTest, DelayedRemovalCountsGameTimeFromTheCall) {
    // Between frames: 0.5 s after the call is the end of the 5th frame.
    Ref a = world().create("A");
    world().destroyAfter(a, 0.5f);
    EXPECT_EQ(removalFrame(*this, a), 5);
}

TEST_F(RemovalTest, DelayedRemovalInsideAHandlerCountsFromThatFrame) {
    // Asked in the first frame's handler (game time 0.1 s): gone at 0.6 s, the 6th frame.
    Probe& p = probe("P");
    Ref target = world().create("Target");
    p.updated = [&](Probe& self) {
        // The counter lets only the first update ask; later updates would issue further requests.
        if (self.value++ == 0) world().destroyAfter(target, 0.5f);
    };
    EXPECT_EQ(removalFrame(*this, target), 6);
}

TEST_F(RemovalTest, DelayedRemovalFollowsTheTimeScale) {
    Ref a = world().create("A");
    // A 0.1 s frame now adds 0.05 s of game time, so 0.5 s takes 10 frames.
    engine.clock().timeScale = 0.5f;
    world().destroyAfter(a, 0.5f);
    EXPECT_EQ(removalFrame(*this, a), 10);
}

TEST_F(RemovalTest, DelayedRemovalStandsStillAtTimeScaleZero) {
    Ref a = world().create("A");
    world().destroyAfter(a, 0.3f);
    frame(0.1f);
    engine.clock().timeScale = 0;
    for (int i = 0; i < 50; ++i) frame(0.1f);
    EXPECT_NE(a, nullptr);
    engine.clock().timeScale = 1;
    // One frame used 0.1 s of the 0.3 s and the 50 stopped frames used none, which leaves 0.2 s,
    // or 2 frames.
    EXPECT_EQ(removalFrame(*this, a), 2);
}

TEST_F(RemovalTest, ADelayOfZeroRemovesAtTheEndOfTheFrame) {
    Probe& p = probe("P");
    Probe& later = probe("Later");
    bool seen = false;
    p.updated = [&](Probe&) { world().destroyAfter(later.object(), 0); };
    // Later updates after P has asked for its removal, so this shows that a zero delay still lets
    // the frame finish.
    later.updated = [&](Probe& self) { seen = self.object() != nullptr; };
    Ref l = later.object();
    frame();
    EXPECT_TRUE(seen);
    EXPECT_EQ(l, nullptr);
}

}  // namespace
}  // namespace coretest
