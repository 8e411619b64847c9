/*
 * Runs whole engine frames and compares what the handlers wrote to the shared journal with the
 * exact order expected. Probes and a test system add a line per call, while hooks set by the tests
 * create, destroy or request things in the middle of a frame. A frame runs pending starts, then
 * fixed steps, updates, due sequences, rendering, end-of-frame removals and last a requested scene
 * load. The later tests cover handles across several worlds and the drawing of objects between two
 * physics steps. Tests often clear the journal after setup, since making a probe already writes
 * its creation line.
 */
#include <gtest/gtest.h>

#include "core_fixture.hpp"

namespace coretest {
namespace {

using eng::Realm;
using eng::Ref;
using eng::Sequence;
using eng::Wait;

// The position in buildScenes is the number that loadScene and requestScene take: 0 is the first
// scene, 1 the next.
eng::EngineConfig withScenes() {
    eng::EngineConfig c;
    c.assets = std::string(PAPERDOOR_TEST_DATA) + "/core";
    c.buildScenes = {"scenes/first.json", "scenes/next.json"};
    return c;
}

/// A system that notes each of its calls in the journal.
struct JournalSystem : eng::System {
    void beginFrame(float) override { journal().push_back("system.beginFrame"); }
    void fixedStep(float) override { journal().push_back("system.fixedStep"); }
    void afterUpdate(float) override { journal().push_back("system.afterUpdate"); }
    void render(float) override { journal().push_back("system.render"); }
    void sceneUnloaded() override { journal().push_back("system.sceneUnloaded"); }
};

class FrameTest : public CoreTest {
public:
    FrameTest() : CoreTest(withScenes()) {}

    /// The journal without the physics steps (frames of 1/60 s run one now and then).
    static std::vector<std::string> withoutSteps() {
        std::vector<std::string> out;
        for (auto& l : journal())
            if (!l.ends_with(".step")) out.push_back(l);
        return out;
    }
};

// A coroutine that keeps the pointer, not the text, while it waits, so line must outlive the wait;
// the callers pass string literals.
Sequence noteAfter(float seconds, const char* line) {
    co_await Wait{seconds};
    journal().push_back(line);
}

TEST_F(FrameTest, RunsTheFramePhasesInOrder) {
    JournalSystem system;
    engine.addSystem(&system);
    Probe& p = probe("P");
    Probe& victim = probe("Victim");
    p.startSequence(noteAfter(0.01f, "sequence"));
    p.updated = [&](Probe& self) {
        // Both requests are put off: the victim still gets its update in this frame and is
        // destroyed after rendering, and the scene change follows that.
        world().destroyAtFrameEnd(victim.object());
        engine.requestScene(1);
        self.note("after request");
    };
    journal().clear();
    frame(0.02f);  // one fixed step
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"P.start", "Victim.start", "system.beginFrame", "P.step",
                                        "Victim.step", "system.fixedStep", "P.update",
                                        "P.after request", "Victim.update", "sequence",
                                        "system.afterUpdate", "system.render", "Victim.destroy",
                                        "P.destroy", "system.sceneUnloaded", "Next.create"}));
    EXPECT_EQ(engine.activeScene(), 1);
    // The system is a local and the engine a fixture member that outlives it, so its address must
    // be taken out before the test returns.
    engine.removeSystem(&system);
}

TEST_F(FrameTest, ASceneRequestedInsideAnOperationLoadsAfterTheFrame) {
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadScene(0, errors)) << errors.front();
    Probe& first = *find("First")->get<Probe>();
    Probe& other = probe("Other");
    int rest = 0;
    first.updated = [&](Probe&) {
        engine.requestScene(1);
        rest = 1;  // the operation goes on after asking
        EXPECT_EQ(engine.activeScene(), 0);
    };
    other.updated = [&](Probe&) { rest += 10; };  // later handlers of the frame still run
    frame();
    // 1 + 10: First's handler ran on past its request, and Other's came after it; in the other
    // order the assignment would have left 1. Both probe references are dead by now, so the
    // objects are looked up by name.
    EXPECT_EQ(rest, 11);
    EXPECT_EQ(engine.activeScene(), 1);
    EXPECT_EQ(find("First"), nullptr);
    EXPECT_EQ(find("Other"), nullptr);
    ASSERT_NE(find("Next"), nullptr);
    EXPECT_EQ(find("Next")->get<Probe>()->value, 1);
    // The new scene starts in the next frame, before its first frame handler.
    journal().clear();
    frame();
    EXPECT_EQ(withoutSteps(), (std::vector<std::string>{"Next.start", "Next.update"}));
}

TEST_F(FrameTest, KeptObjectsSurviveSceneLoads) {
    Probe& kept = probe("Kept");
    probe("Kept child", kept.object());
    Probe& dropped = probe("Dropped");
    Ref keptRef = kept.object(), droppedRef = dropped.object();
    world().keep(keptRef);
    frame();
    journal().clear();
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadScene(1, errors));
    // Kept and its child write no destroy line, though only the parent was passed to keep; the
    // child follows its parent's realm.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Dropped.destroy", "Next.create"}));
    EXPECT_EQ(droppedRef, nullptr);
    ASSERT_NE(keptRef, nullptr);
    EXPECT_EQ(keptRef->realm(), Realm::Kept);
    EXPECT_EQ(find("Kept child")->realm(), Realm::Kept);
    ASSERT_TRUE(engine.loadScene(0, errors));
    journal().clear();
    frame();
    // Objects of the loaded scene update ahead of the kept ones, even though those were made
    // earlier.
    EXPECT_EQ(calls("update"),
              (std::vector<std::string>{"First.update", "Kept.update", "Kept child.update"}));
}

TEST_F(FrameTest, KeepingAChildKeepsItAsARootAtItsWorldPlace) {
    Ref parent = world().create("Parent");
    parent->setLocalPosition({5, 0, 0});
    Ref child = world().create("Child", Realm::Scene, parent);
    child->setLocalPosition({1, 1, 0});
    world().keep(child);
    EXPECT_EQ(child->parent(), nullptr);
    // Parent at (5, 0, 0) plus the local (1, 1, 0) gives (6, 1, 0). Leaving the parent is what
    // lets the child outlast it in the load below.
    EXPECT_EQ(child->position(), (eng::Vec3{6, 1, 0}));
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadScene(1, errors));
    EXPECT_EQ(parent, nullptr);
    EXPECT_NE(child, nullptr);
}

TEST_F(FrameTest, AllCreationHandlersOfASceneRunBeforeAnyStart) {
    ASSERT_TRUE(load(R"({"objects": [
        {"name": "A", "components": [{"class": "Probe"}, {"class": "Probe"}],
         "children": [{"name": "A1", "components": [{"class": "Probe"}]}]},
        {"name": "B", "components": [{"class": "Probe"}]}
    ]})"));
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"A.create", "A.create", "A1.create", "B.create"}));
    journal().clear();
    // A first frame of 1/60 s is shorter than a fixed step, so no step lines turn up and the
    // journal can be compared whole.
    frame();
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"A.start", "A.start", "A1.start", "B.start", "A.update",
                                        "A.update", "A1.update", "B.update"}));
}

TEST_F(FrameTest, AnObjectCopiedDuringAFrameStartsBeforeItsFirstFrameHandler) {
    Ref tmpl = world().create("Copy", Realm::Template);
    tmpl->add<Probe>();
    Probe& spawner = probe("Spawner");
    spawner.updated = [&](Probe& self) {
        // The counter limits this to one copy; the second frame would otherwise add another
        // Copy.create line.
        if (self.value++ == 0) world().instantiate(tmpl, {0, 0});
    };
    frame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"Spawner.create", "Spawner.start",
                                                   "Spawner.update", "Copy.create"}));
    journal().clear();
    frame();
    EXPECT_EQ(withoutSteps(),
              (std::vector<std::string>{"Copy.start", "Spawner.update", "Copy.update"}));
}

TEST_F(FrameTest, AStartHandlerThatCreatesObjectsStartsThemInTheSamePass) {
    Probe& maker = probe("Maker");
    maker.started = [&](Probe&) { probe("Made"); };
    frame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"Maker.create", "Maker.start", "Made.create",
                                                   "Made.start", "Maker.update", "Made.update"}));
}

TEST_F(FrameTest, AnObjectCreatedInAPhysicsStepStartsBeforeTheNextStep) {
    Probe& maker = probe("Maker");
    maker.stepped = [&](Probe& self) {
        if (self.value++ == 0) probe("Made");
    };
    // Starts are run again between steps: Made is born in the first step, started, and then takes
    // part in the second one.
    frame(0.04f);  // two steps
    EXPECT_EQ(journal(), (std::vector<std::string>{"Maker.create", "Maker.start", "Maker.step",
                                                   "Made.create", "Made.start", "Maker.step",
                                                   "Made.step", "Maker.update", "Made.update"}));
}

TEST_F(FrameTest, ABehaviourAddedAtRunTimeIsCreatedAtOnceAndStartsNextFrame) {
    Probe& host = probe("Host");
    host.updated = [&](Probe& self) {
        if (self.value++ == 0) {
            // add runs the creation handler before it returns, so Host.create is written ahead of
            // Host.added. Both probes sit on one object and share its name in the journal.
            self.gameObject().add<Probe>().note("added");
        }
    };
    frame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"Host.create", "Host.start", "Host.update",
                                                   "Host.create", "Host.added"}));
    journal().clear();
    frame();
    EXPECT_EQ(withoutSteps(),
              (std::vector<std::string>{"Host.start", "Host.update", "Host.update"}));
}

TEST_F(FrameTest, ABehaviourAddedToAnInactiveObjectWaitsUntilItIsActive) {
    Ref obj = world().create("Sleeper");
    // Inactive before the probe is added, or its creation handler would run at once. Activating
    // then runs it without waiting for a frame.
    obj->setActive(false);
    obj->add<Probe>();
    frame();
    EXPECT_TRUE(journal().empty());
    obj->setActive(true);
    EXPECT_EQ(journal(), std::vector<std::string>{"Sleeper.create"});
    frame();
    EXPECT_EQ(withoutSteps(),
              (std::vector<std::string>{"Sleeper.create", "Sleeper.start", "Sleeper.update"}));
}

TEST_F(FrameTest, ADisabledBehaviourStartsOnlyOnceEnabled) {
    Probe& p = probe("P");
    // The creation handler already ran inside probe, while the behaviour was enabled; disabling
    // now holds back the start and the updates.
    p.setEnabled(false);
    frame();
    EXPECT_EQ(journal(), std::vector<std::string>{"P.create"});
    p.setEnabled(true);
    frame();
    EXPECT_EQ(withoutSteps(), (std::vector<std::string>{"P.create", "P.start", "P.update"}));
}

TEST_F(FrameTest, AMissingObjectErrorIsLoggedAndTheNextHandlerRuns) {
    Probe& a = probe("A");
    Probe& b = probe("B");
    Ref gone = world().create("Gone");
    world().destroyNow(gone);
    a.updated = [&](Probe&) { gone->setName("boom"); };
    // A default handle points at nothing, so the error names the type, while a Ref to a destroyed
    // object reports a missing object.
    a.started = [&](Probe&) { (void)eng::Handle<Probe>()->value; };
    int bUpdates = 0;
    b.updated = [&](Probe&) { ++bUpdates; };
    frame();
    frame();
    EXPECT_EQ(bUpdates, 2);
    // The failed start is not repeated in the second frame and does not stop A's updates, hence
    // one start error and two update errors below.
    EXPECT_EQ(calls("start"), (std::vector<std::string>{"A.start", "B.start"}));
    std::vector<std::string> errors;
    for (auto& l : eng::Log::instance().lines())
        if (l.level == eng::LogLevel::Error) errors.push_back(l.text);
    EXPECT_EQ(errors, (std::vector<std::string>{"Probe.onStart on A: missing Probe",
                                                "Probe.onUpdate on A: missing object",
                                                "Probe.onUpdate on A: missing object"}));
}

TEST_F(FrameTest, AHandlerThatRemovesItsOwnObjectEndsCleanly) {
    Probe& a = probe("A");
    probe("B");
    Ref aRef = a.object();
    a.updated = [&](Probe& self) {
        world().destroyNow(self.object());
        // The behaviour must stay usable until its handler returns: note still reads the object's
        // name after destroyNow.
        self.note("still running");
    };
    frame();
    EXPECT_EQ(aRef, nullptr);
    EXPECT_EQ(calls("update"), (std::vector<std::string>{"A.update", "B.update"}));
    EXPECT_EQ(world().liveCount(), 1u);
    EXPECT_EQ(calls("still running"), std::vector<std::string>{"A.still running"});
}

TEST_F(FrameTest, TimeScaleZeroStopsStepsAndGameTimeButNotFrameHandlers) {
    Probe& p = probe("P");
    frame(0.02f);
    engine.clock().timeScale = 0;
    double t = engine.clock().time();
    journal().clear();
    // At normal speed these ten frames of 0.05 s would be worth 25 steps.
    for (int i = 0; i < 10; ++i) frame(0.05f);
    EXPECT_TRUE(calls("step").empty());
    EXPECT_EQ(calls("update").size(), 10u);
    EXPECT_EQ(engine.clock().time(), t);
    EXPECT_EQ(world().now(), t);
    (void)p;
}

TEST(EngineLifetime, EnginesComeAndGoInOneProgram) {
    eng::Registry::instance().add<Probe>();
    for (int round = 0; round < 3; ++round) {
        journal().clear();
        eng::Engine engine;
        std::vector<std::string> errors;
        ASSERT_TRUE(engine.loadSceneData(
            nlohmann::json::parse(
                R"({"objects": [{"name": "O", "components": [{"class": "Probe"}]}]})"),
            "test.json", 0, errors));
        engine.frame(0.02f);
        Ref o = engine.world().findByName("O");
        ASSERT_NE(o, nullptr);
        // Still waiting when the engine goes away at the end of the round, so each round also
        // tears down a suspended sequence.
        o->get<Probe>()->startSequence(noteAfter(5, "never"));
        EXPECT_EQ(journal(),
                  (std::vector<std::string>{"O.create", "O.start", "O.step", "O.update"}));
    }
}

// Each handle resolves in its own world: two engines side by side, and a handle that outlives
// its world (a static, say) is none rather than dangling.
TEST(EngineLifetime, HandlesResolveInTheirOwnWorld) {
    Ref stale;
    {
        eng::Engine first, second;
        Ref a = first.world().create("A");
        Ref b = second.world().create("B");
        EXPECT_EQ(a->name(), "A");
        EXPECT_EQ(b->name(), "B");
        EXPECT_EQ(&a->world(), &first.world());
        EXPECT_EQ(second.world().findByName("A"), nullptr);
        EXPECT_FALSE(a == b);
        stale = a;
    }
    EXPECT_EQ(stale.get(), nullptr);
    eng::Engine later;
    Ref c = later.world().create("C");
    // A new engine with an object of its own must not bring the old handle back to life.
    EXPECT_EQ(stale.get(), nullptr);
    EXPECT_FALSE(stale == c);
}

// A slot reused over and over keeps its generations inside its world's range.
TEST(EngineLifetime, ASlotReusedManyTimesStaysInItsWorld) {
    eng::Engine engine;
    Ref last;
    for (int i = 0; i < (1 << 20) + 5; ++i) {
        if (last) engine.world().destroyNow(last);
        // No frames run here, so the end-of-frame work is done by hand in each round.
        engine.world().flushEndOfFrame();
        last = engine.world().create("Again");
    }
    ASSERT_NE(last.get(), nullptr);
    EXPECT_EQ(&last->world(), &engine.world());
}

TEST_F(FrameTest, CheckingTheAssetsLeavesTheRunningWorldAlone) {
    Ref mine = world().create("Mine");
    std::vector<std::string> errors;
    EXPECT_TRUE(engine.validateAssets(errors)) << errors.front();
    EXPECT_EQ(find("Mine"), mine);
    EXPECT_TRUE(journal().empty()) << "checking runs no handlers: " << journal().front();
}

// Moved once per physics step, like a following camera; it gives its stepped pose.
class StepMover : public eng::Behaviour {
    ENG_BEHAVIOUR(StepMover)
    static void reflect(eng::ClassBuilder<StepMover>&) {}
    // Shared by all movers and kept from test to test, so each test sets it before running frames.
    static inline bool moving = true;
    void onFixedUpdate() override {
        eng::Vec3 p = gameObject().position();
        if (moving) gameObject().setPosition(eng::Vec3{p.x + 1, p.y, p.z});
        gameObject().world().steppedTo(gameObject(), gameObject().position().xy());
    }
};

TEST_F(FrameTest, ASteppedMoverIsDrawnBetweenItsLastTwoSteps) {
    StepMover::moving = true;
    eng::Ref cam = world().create("Cam");
    cam->add<StepMover>();
    // Six frames of 1/60 s make five steps of one unit each, the last step in the sixth frame.
    for (int i = 0; i < 6; ++i) frame();
    float x = cam->position().x;
    // Half way into the next step it is drawn half a step behind where it stands.
    EXPECT_NEAR(world().drawnPosition(*cam, 0.5f).x - x, -0.5f, 1e-4f);
    // The last two poses are x - 1 and x: a factor of 0.5 gives x - 0.5, a factor of 1 gives x.
    EXPECT_NEAR(world().drawnPosition(*cam, 1.0f).x - x, 0.0f, 1e-4f);
    // Its children go with it.
    eng::Ref eye = world().create("Eye", eng::Realm::Scene, cam);
    EXPECT_NEAR(world().drawnPosition(*eye, 0.5f).x - eye->position().x, -0.5f, 1e-4f);
    // Placed by hand between steps: drawn where it was put.
    cam->setPosition(eng::Vec3{x + 10, 0, 0});
    // The position no longer matches the last stepped pose, so nothing is blended; a mix would lag
    // behind the jump.
    EXPECT_EQ(world().drawnPosition(*cam, 0.5f), (eng::Vec2{x + 10, 0}));
    // Anything else is drawn where it stands.
    eng::Ref other = world().create("Other");
    EXPECT_EQ(world().drawnPosition(*other, 0.5f), other->position().xy());
}

TEST_F(FrameTest, PosesNotGivenInTheLastStepAreDrawnWhereTheyStand) {
    StepMover::moving = true;
    eng::Ref cam = world().create("Cam");
    auto* mover = &cam->add<StepMover>();
    for (int i = 0; i < 6; ++i) frame();
    mover->setEnabled(false);  // no longer stepped: no pose for the next step
    // Three frames are 0.05 s, enough for two steps in which the mover gives no pose.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(world().drawnPosition(*cam, 0.5f), cam->position().xy());
    // Standing still while stepped: drawn where it stands.
    StepMover::moving = false;
    mover->setEnabled(true);
    // Three more steps run, all at one place, and blending two equal poses gives that same place.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(world().drawnPosition(*cam, 0.5f), cam->position().xy());
}

}  // namespace
}  // namespace coretest
