#include <gtest/gtest.h>

#include "tests/physics/physics_fixture.hpp"

namespace phys_test {
namespace {

using Contacts = PhysicsTest;

TEST_F(Contacts, PersistsEveryStepOnBothSides) {
    Ref f = floor(), c = crate();
    step(10);
    EXPECT_EQ(count(c, "stay floor"), 10);
    EXPECT_EQ(count(f, "stay crate"), 10);
    EXPECT_EQ(events(c).size(), 10u);
    EXPECT_NEAR(c->position().y, 0.5f, 0.02f);  // resting, not sinking
}

TEST_F(Contacts, SeveralFixturesOfOnePairReportOnce) {
    // Both end circles of a lying capsule rest on the floor.
    Ref f = floor();
    Ref p = object("pill", {0, 0.25f});
    auto& cap = p->add<eng::CapsuleCollider2D>();
    cap.size = {2, 0.5f};
    cap.upright = false;
    body(p);
    step(5);
    EXPECT_EQ(count(f, "stay pill"), 5);
    EXPECT_EQ(count(p, "stay floor"), 5);
}

TEST_F(Contacts, EndsOnceOnSeparation) {
    Ref f = floor(), c = crate();
    step(3);
    c->setPosition(Vec2{0, 5});
    step(3);
    EXPECT_EQ(count(c, "stay floor"), 3);
    EXPECT_EQ(count(c, "end floor"), 1);
    EXPECT_EQ(count(f, "end crate"), 1);
    EXPECT_EQ(events(c).back(), "end floor");
}

TEST_F(Contacts, EndsWhenAColliderIsDisabled) {
    Ref f = floor(), c = crate();
    step(2);
    f->get<eng::BoxCollider2D>()->setEnabled(false);
    step(10);
    EXPECT_EQ(events(c), (std::vector<std::string>{"stay floor", "stay floor", "end floor"}));
    EXPECT_EQ(events(f), (std::vector<std::string>{"stay crate", "stay crate", "end crate"}));
    EXPECT_LT(c->position().y, 0.3f);  // nothing holds it up any more

    // Enabled again (the crate now inside it is pushed out or not; it is touching).
    f->get<eng::BoxCollider2D>()->setEnabled(true);
    step(1);
    EXPECT_EQ(count(c, "stay floor"), 3);
}

TEST_F(Contacts, DeactivationEndsThemForTheOtherSideOnly) {
    Ref f = floor(), c = crate();
    step(2);
    c->setActive(false);
    step(3);
    EXPECT_EQ(events(f), (std::vector<std::string>{"stay crate", "stay crate", "end crate"}));
    EXPECT_EQ(events(c), (std::vector<std::string>{"stay floor", "stay floor"}));
    EXPECT_EQ(physics.bodyCount(), 1u);

    c->setActive(true);  // back where it was, touching again
    step(1);
    EXPECT_EQ(count(f, "stay crate"), 3);
}

TEST_F(Contacts, DeactivatingAParentTakesTheChildOut) {
    Ref f = floor();
    Ref holder = world().create("holder");
    Ref c = crate();
    c->setParent(holder);
    step(1);
    holder->setActive(false);
    step(1);
    EXPECT_EQ(count(f, "end crate"), 1);
}

TEST_F(Contacts, RemovalEndsThemAtOnceWithTheRemovedObject) {
    Ref f = floor(), c = crate();
    step(2);
    world().destroyNow(c);
    EXPECT_EQ(events(f), (std::vector<std::string>{"stay crate", "stay crate", "end crate"}));
    world().flushEndOfFrame();
    step(2);
    EXPECT_EQ(events(f).size(), 3u);
    EXPECT_EQ(physics.bodyCount(), 1u);
}

TEST_F(Contacts, SceneUnloadCallsNobody) {
    // A kept floor under a scene crate: the crate goes with its scene, silently.
    Ref f = floor();
    world().keep(f);
    crate();
    step(2);
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadSceneData(nlohmann::json{{"objects", nlohmann::json::array()}}, "empty",
                                     1, errors));
    step(2);
    EXPECT_EQ(events(f), (std::vector<std::string>{"stay crate", "stay crate"}));
    EXPECT_EQ(physics.reportCount(), 0u);
    EXPECT_EQ(physics.bodyCount(), 1u);
}

// Removes or deactivates the other object, or itself, or switches its own collider off, from
// inside a report.
class Breaker : public eng::Behaviour {
    ENG_BEHAVIOUR(Breaker)
public:
    static void reflect(eng::ClassBuilder<Breaker>&) {}
    enum Mode { RemoveOther, RemoveSelf, DisableOwnCollider, DeactivateOther } mode = RemoveOther;
    void onContactStay(GameObject& other) override {
        eng::World& w = gameObject().world();
        switch (mode) {
            case RemoveOther: w.destroyNow(other.ref()); break;
            case RemoveSelf: w.destroyNow(object()); break;
            case DisableOwnCollider:
                gameObject().get<eng::BoxCollider2D>()->setEnabled(false);
                break;
            case DeactivateOther: other.setActive(false); break;
        }
    }
};

struct BreakCase {
    Breaker::Mode mode;
    std::vector<std::string> floorHears;  // when the floor survives
    std::vector<std::string> crateHears;  // each crate, when it survives
};

class HandlerChanges : public PhysicsTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(HandlerChanges, KeepEveryReportConsistent) {
    // Three crates on the floor; the floor breaks things as it hears of them.
    const BreakCase& bc = GetParam();
    eng::Log::instance().clear();
    Ref f = floor();
    f->add<Breaker>().mode = bc.mode;
    std::vector<Ref> crates;
    for (float x : {-3.0f, 0.0f, 3.0f}) {
        crates.push_back(crate({x, 0.5f}));
        crates.back()->setName("crate");
    }
    step(3);
    world().flushEndOfFrame();
    step(2);
    if (f.alive()) {
        EXPECT_EQ(events(f), bc.floorHears);
    }
    for (Ref r : crates) {
        if (r.alive()) {
            EXPECT_EQ(events(r), bc.crateHears);
        }
    }
    for (const auto& line : eng::Log::instance().lines())
        EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
}

const std::vector<std::string> kThreeEnds{"stay crate", "stay crate", "stay crate",
                                          "end crate",  "end crate",  "end crate"};

INSTANTIATE_TEST_SUITE_P(
    Modes, HandlerChanges,
    ::testing::Values(
        // Removed at once: the end comes inside the floor's own report, before the next crate.
        BreakCase{Breaker::RemoveOther,
                  {"stay crate", "end crate", "stay crate", "end crate", "stay crate", "end crate"},
                  {}},
        // The floor goes before any crate heard of it: none hears of it at all.
        BreakCase{Breaker::RemoveSelf, {}, {}},
        // This step's reports still go out; the ends come with the next step.
        BreakCase{Breaker::DisableOwnCollider, kThreeEnds, {"stay floor", "end floor"}},
        // A crate deactivated before its turn hears nothing; the floor hears the end next step.
        BreakCase{Breaker::DeactivateOther, kThreeEnds, {}}));

TEST_F(Contacts, MovedStaticColliderHitsAtOnce) {
    // Spikes moved under a hovering crate every step.
    Ref c = object("crate", {0, 0.5f});
    box(c, {1, 1});
    body(c, 0);
    Ref spikes = object("spikes", {-5, 0.5f});
    box(spikes, {1, 1}, false);
    step(1);
    EXPECT_EQ(count(c, "stay spikes"), 0);
    spikes->setPosition(Vec2{0.9f, 0.5f});
    step(1);
    EXPECT_EQ(count(c, "stay spikes"), 1);
}

TEST_F(Contacts, ChildColliderJoinsTheParentsBody) {
    // Feet zone under a falling crate: part of the crate's body, it never meets the crate and
    // it hears the (static) floor; the crate hears it too.
    Ref c = crate({0, 5});
    Ref feet = world().create("feet", eng::Realm::Scene, c);
    feet->setLocalPosition({0, -0.5f, 0});
    box(feet, {0.8f, 0.2f}, true);
    feet->add<Recorder>();
    Ref f = floor();
    step(150);
    EXPECT_EQ(physics.bodyCount(), 2u);
    EXPECT_EQ(count(c, "enter feet"), 0);
    EXPECT_EQ(count(feet, "enter floor"), 1);
    EXPECT_EQ(count(c, "enter floor"), 1);
    EXPECT_EQ(count(f, "enter feet"), 1);
    EXPECT_NEAR(feet->position().y, 0.0f, 0.05f);
    EXPECT_GT(count(f, "stay crate"), 0);
    EXPECT_EQ(count(f, "stay crate"), count(c, "stay floor"));
}

TEST_F(Contacts, ChildColliderFollowsItsOwnMoves) {
    // A zone on a child of a hovering body, moved on its own onto a coin.
    Ref holder = object("holder", {0, 0});
    body(holder, 0);
    Ref sensor = world().create("sensor", eng::Realm::Scene, holder);
    sensor->add<Recorder>();
    box(sensor, {0.5f, 0.5f}, true);
    Ref coin = object("coin", {3, 0});
    box(coin, {0.5f, 0.5f});
    step(2);
    EXPECT_TRUE(events(coin).empty());
    sensor->setLocalPosition({3, 0, 0});
    step(1);
    EXPECT_EQ(events(sensor), (std::vector<std::string>{"enter coin"}));
    EXPECT_EQ(events(holder), (std::vector<std::string>{"enter coin"}));
    EXPECT_EQ(events(coin), (std::vector<std::string>{"enter sensor"}));
    EXPECT_EQ(holder->position().xy(), (Vec2{0, 0}));
}

TEST_F(Contacts, DisabledRigidbodyTakesItsCollidersOut) {
    Ref f = floor(), c = crate();
    step(2);
    c->get<eng::Rigidbody2D>()->setEnabled(false);
    step(2);
    EXPECT_EQ(events(c), (std::vector<std::string>{"stay floor", "stay floor", "end floor"}));
    EXPECT_EQ(physics.bodyCount(), 1u);
    c->get<eng::Rigidbody2D>()->setEnabled(true);
    step(1);
    EXPECT_EQ(count(f, "stay crate"), 3);
}

}  // namespace
}  // namespace phys_test
