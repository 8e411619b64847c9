/*
 * Follows what two overlapping objects are told when one of them is a trigger: both hear of
 * entering once, of staying on each later step, and of leaving once. ZoneLeaving ends the overlap
 * in different ways between steps and expects the same record on the crate's side. Further tests
 * switch a collider between trigger and solid while a crate is falling or resting on it. The last
 * one drives physics through engine.frame() instead of step().
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/physics/physics_fixture.hpp"

namespace phys_test {
namespace {

using Zones = PhysicsTest;

TEST_F(Zones, EnteredOnceOccupiedEveryLaterStepLeftOnce) {
    Ref zone = object("zone", {0, 0});
    box(zone, {2, 2}, true);
    Ref c = object("crate", {-3, 0});
    box(c, {1, 1});
    body(c, 0).setVelocity({5, 0});
    int inside = 0;
    // At 5 units a second a step of 0.02 s moves the crate 0.1, so 80 steps take it from -3 to
    // about 5, right through the zone.
    for (int i = 0; i < 80; ++i) {
        step();
        // Half the zone's width is 1 and half the crate's 0.5, so the boxes overlap while their
        // centres are less than 1.5 apart.
        if (std::fabs(c->position().x) < 1.5f) ++inside;
    }
    for (Ref side : {zone, c}) {
        const std::string other = side == zone ? "crate" : "zone";
        auto& ev = events(side);
        // Entering, at least one step inside, and leaving. The check also guards front() and
        // back(), which need a non-empty list.
        ASSERT_GE(ev.size(), 3u);
        EXPECT_EQ(ev.front(), "enter " + other);
        EXPECT_EQ(ev.back(), "left " + other);
        EXPECT_EQ(count(side, "enter " + other), 1);
        EXPECT_EQ(count(side, "left " + other), 1);
        // Occupied from the step after entering to the one before leaving, every step.
        EXPECT_EQ(count(side, "occupied " + other), static_cast<int>(ev.size()) - 2);
        // All reports but the last one, "left", fall on steps spent inside. One step of slack
        // covers the moments of touching and parting.
        EXPECT_NEAR(static_cast<int>(ev.size()) - 1, inside, 1);
    }
    EXPECT_NEAR(c->position().y, 0, 1e-5f);  // a zone never blocks
}

TEST_F(Zones, NothingIsOccupiedOnTheEnteringStep) {
    Ref zone = object("zone", {0, 0});
    box(zone, {2, 2}, true);
    Ref c = crate({0, 0});
    step(1);
    EXPECT_EQ(events(c), (std::vector<std::string>{"enter zone"}));
    step(1);
    EXPECT_EQ(events(c), (std::vector<std::string>{"enter zone", "occupied zone"}));
}

struct LeaveCase {
    const char* name;
    std::function<void(eng::World&, Ref zone)> leave;
    bool zoneHears;  // the zone is still there and active to hear the end
};

class ZoneLeaving : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ZoneLeaving, TheOtherSideHearsItLeft) {
    Ref zone = object("zone", {0, 0});
    box(zone, {2, 2}, true);
    Ref c = object("crate", {0, 0});
    box(c, {1, 1});
    body(c, 0);
    // One step to enter and two more inside, hence the two "occupied" entries expected below.
    step(3);
    GetParam().leave(world(), zone);
    // More than one step, so that a repeated "left" or a late "occupied" would show up in the
    // list.
    step(2);
    EXPECT_EQ(events(c), (std::vector<std::string>{"enter zone", "occupied zone", "occupied zone",
                                                   "left zone"}));
    if (GetParam().zoneHears) {
        EXPECT_EQ(events(zone).back(), "left crate");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ZoneLeaving,
    ::testing::Values(
        LeaveCase{"ColliderDisabled",
                  [](eng::World&, Ref z) { z->get<eng::BoxCollider2D>()->setEnabled(false); },
                  true},
        LeaveCase{"Deactivated", [](eng::World&, Ref z) { z->setActive(false); }, false},
        LeaveCase{"Removed", [](eng::World& w, Ref z) { w.destroyNow(z); }, false},
        LeaveCase{"MovedAway",
                  [](eng::World&, Ref z) {
                      // Far beyond the 1.5 units at which these two boxes stop overlapping.
                      z->setPosition(Vec2{10, 0});
                  },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Zones, RemovedZoneIsLeftAtOnce) {
    Ref zone = object("zone", {0, 0});
    box(zone, {2, 2}, true);
    Ref c = crate({0, 0});
    step(1);
    // No step runs between the removal and the check, so the report has to come during
    // destroyNow() itself.
    world().destroyNow(zone);
    EXPECT_EQ(events(c), (std::vector<std::string>{"enter zone", "left zone"}));
}

TEST_F(Zones, TriggerMadeSolidStartsBlocking) {
    // The same fall onto a trigger floor, once switched solid before the crate gets there.
    for (bool madeSolid : {false, true}) {
        Ref f = object("floor", {0, -0.5f});
        auto& floorBox = box(f, {10, 1}, true);
        Ref c = crate({0, 2});
        step(10);
        // The field is written directly, with no call that announces it; the change has to take
        // effect in the steps that follow.
        if (madeSolid) floorBox.isTrigger = false;
        step(50);
        if (madeSolid) {
            // The floor's top at 0 plus half the crate's height.
            EXPECT_NEAR(c->position().y, 0.5f, 0.02f);
            EXPECT_GT(count(c, "stay floor"), 0);
        } else {
            EXPECT_LT(c->position().y, -2.0f);
            EXPECT_EQ(count(c, "enter floor"), 1);
        }
        // Both rounds run in one world, so this pair has to go before the next one is built in the
        // same place.
        world().destroyNow(f);
        world().destroyNow(c);
    }
}

TEST_F(Zones, SolidMadeTriggerLetsGo) {
    Ref f = floor(), c = crate();
    step(5);
    f->get<eng::BoxCollider2D>()->isTrigger = true;
    step(30);
    // The switch is reported as a contact that ends and a zone that is entered, once each, and
    // then the crate falls through.
    EXPECT_EQ(count(c, "end floor"), 1);
    EXPECT_EQ(count(c, "enter floor"), 1);
    EXPECT_LT(c->position().y, -1.0f);
}

// Steers a body from its per-step handler, as the game does.
class Pusher : public eng::Behaviour {
    ENG_BEHAVIOUR(Pusher)
public:
    static void reflect(eng::ClassBuilder<Pusher>&) {}
    // Sets the velocity again on every fixed update, so the crate keeps 3 units a second.
    void onFixedUpdate() override { gameObject().get<eng::Rigidbody2D>()->setVelocity({3, 0}); }
};

TEST_F(Zones, ReportedWithinTheEngineFrames) {
    Ref zone = object("zone", {0, 0});
    box(zone, {2, 2}, true);
    Ref c = object("crate", {-3, 0});
    box(c, {1, 1});
    body(c, 0);
    c->add<Pusher>();
    // 150 frames of 1/60 s are 2.5 s, enough to carry the crate from -3 to about 4.5, past the
    // zone's far side.
    for (int i = 0; i < 150; ++i) engine.frame(1 / 60.f);
    auto& ev = events(c);
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev.front(), "enter zone");
    EXPECT_EQ(ev.back(), "left zone");
    EXPECT_EQ(count(c, "occupied zone"), static_cast<int>(ev.size()) - 2);
    EXPECT_GT(c->position().x, 3.0f);
}

}  // namespace
}  // namespace phys_test
