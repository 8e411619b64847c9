// Transitions: bools, triggers, a trigger call under a bool's name, run-time misuse.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "anim_fixture.hpp"

using eng::Animator;
using nlohmann::json;

namespace {

// Child 0 is the door's only child, the leaf: y is 0 when closed and 2.5 when open. The named door
// must exist, as nothing here checks for null.
float leafY(AnimTest& t, const char* door = "Door") {
    return t.engine.world().findByName(door)->child(0)->localPosition().y;
}
bool colliderOn(AnimTest& t, const char* door = "Door") {
    return t.engine.world().findByName(door)->get<TestCollider>()->enabled();
}

using DoorTest = AnimTest;

TEST_F(DoorTest, BoolOpensAndClosesAgain) {
    // Without the trigger transition, only the bool can move this door. Each run(0.1f) is two
    // frames of 0.05 s.
    ASSERT_TRUE(load(sceneWith(doorObject(false))));
    run(0.1f);
    EXPECT_EQ(animator("Door").currentState(), "Closed");
    EXPECT_TRUE(colliderOn(*this));

    animator("Door").setBool("dooropen", true);
    run(0.1f);
    // The state name changes when the transition starts, not when it ends, so it already reads
    // Open while the leaf is moving.
    EXPECT_EQ(animator("Door").currentState(), "Open");
    EXPECT_TRUE(animator("Door").isInTransition());
    // 0.1 s into a 0.4 s slide, the leaf must be strictly between its two poses.
    EXPECT_GT(leafY(*this), 0.0f);
    EXPECT_LT(leafY(*this), 2.5f);
    EXPECT_TRUE(colliderOn(*this)) << "blocks until it has slid away";
    // Brings the total to 0.6 s, past the 0.4 s slide, so the end values must hold exactly.
    run(0.5f);
    EXPECT_FALSE(animator("Door").isInTransition());
    EXPECT_FLOAT_EQ(leafY(*this), 2.5f);
    EXPECT_FALSE(colliderOn(*this));

    animator("Door").setBool("dooropen", false);
    // A single frame is enough here: switching the collider on takes effect at the start of a
    // transition, while switching it off waited for the end.
    run(0.05f);
    EXPECT_EQ(animator("Door").currentState(), "Closed");
    EXPECT_TRUE(colliderOn(*this)) << "a closing door blocks at once";
    run(0.5f);
    EXPECT_FLOAT_EQ(leafY(*this), 0.0f);
}

TEST_F(DoorTest, OpeningBeforeTheFirstFrameStartsFromTheClosedPose) {
    json door = doorObject(false);
    // A height that belongs to neither pose, so the test can tell where the slide began.
    door["children"][0]["position"] = {0, 5};
    ASSERT_TRUE(load(sceneWith(door)));
    animator("Door").setBool("dooropen", true);
    run(0.05f);
    EXPECT_EQ(animator("Door").currentState(), "Open");
    // Sliding from the placed height of 5 down to 2.5 could not be below 1 after one frame. Only a
    // start from the closed pose at 0 can.
    EXPECT_LT(leafY(*this), 1.0f);
    run(0.5f);
    EXPECT_FLOAT_EQ(leafY(*this), 2.5f);
}

// Level 9 calls the trigger with the bool's name; it must end exactly as setting the bool.
TEST_F(DoorTest, TriggerCallUnderTheBoolsNameOpensLikeTheBool) {
    // Two identical doors, one opened by the bool and the other by the trigger, can be compared
    // after the same number of frames. The second needs its own name because the lookups go by
    // name.
    json scene = {{"objects", {doorObject(true), doorObject(true)}}};
    scene["objects"][1]["name"] = "Door2";
    ASSERT_TRUE(load(scene));
    run(0.1f);
    animator("Door").setBool("dooropen", true);
    animator("Door2").setTrigger("dooropen");
    run(0.1f);
    EXPECT_FALSE(animator("Door2").isTriggerSet("dooropen")) << "the transition consumed it";
    // Long enough for a door that only opened briefly to have shut again.
    run(1.0f);
    for (const char* name : {"Door", "Door2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(animator(name).currentState(), "Open") << "stays open";
        // The transition's "set" entry writes the bool. Were it left false, the Open to Closed
        // transition would match and shut the door after the trigger was used up.
        EXPECT_TRUE(animator(name).getBool("dooropen"));
        EXPECT_FLOAT_EQ(leafY(*this, name), 2.5f);
        EXPECT_FALSE(colliderOn(*this, name));
    }
    // A door opened by the trigger must still close through the bool, like any other.
    animator("Door2").setBool("dooropen", false);
    run(0.5f);
    EXPECT_EQ(animator("Door2").currentState(), "Closed");
    EXPECT_TRUE(colliderOn(*this, "Door2"));
    // The same call is an error in the next test; here a transition names it as its trigger, so
    // nothing is logged.
    EXPECT_EQ(errorLines(), 0);
}

TEST_F(DoorTest, TriggerCallUnderABoolNameNoTransitionTakesIsOneErrorLine) {
    ASSERT_TRUE(load(sceneWith(doorObject(false))));
    run(0.1f);
    animator("Door").setTrigger("dooropen");
    // Ten frames pass after the call, so the count of 1 below also shows that the error is not
    // repeated each frame.
    run(0.5f);
    EXPECT_EQ(animator("Door").currentState(), "Closed");
    ASSERT_EQ(errorLines(), 1);
    EXPECT_TRUE(eng::Log::instance().contains(
        "Animator on 'Door': 'dooropen' is a bool and no transition takes it as a trigger"));
}

// The level-transition panel: a trigger, kept until a transition can take it.
json slidePanel() {
    // The object starts at the Away height of 20, so the first pose causes no jump. There is no
    // way back from Cover, which the tests below rely on.
    return json::parse(R"({
        "name": "Slide", "position": [0, 20],
        "components": [{"class": "Animator", "controller": {
            "parameters": {"SlideLevel": "trigger"},
            "default": "Away",
            "states": {
                "Away": {"self": {"position": [0, 20]}},
                "Cover": {"duration": 0.3, "easing": "smooth", "self": {"position": [0, 0]}}
            },
            "transitions": [{"from": "Away", "to": "Cover", "trigger": "SlideLevel"}]
        }}]
    })");
}

using TriggerTest = AnimTest;

TEST_F(TriggerTest, FiresOnceAndIsConsumed) {
    ASSERT_TRUE(load(sceneWith(slidePanel())));
    run(0.1f);
    animator("Slide").setTrigger("SlideLevel");
    // The call only records the trigger; the transition is taken in the next frame, which also
    // clears it.
    EXPECT_TRUE(animator("Slide").isTriggerSet("SlideLevel"));
    run(0.05f);
    EXPECT_EQ(animator("Slide").currentState(), "Cover");
    EXPECT_FALSE(animator("Slide").isTriggerSet("SlideLevel"));
    run(0.5f);
    EXPECT_FLOAT_EQ(object("Slide").localPosition().y, 0.0f);

    // No transition leaves Cover, so a second call waits, set, for one that can take it.
    animator("Slide").setTrigger("SlideLevel");
    // Far longer than the 0.3 s transition, so the trigger is still set because nothing takes it,
    // not because the slide is unfinished.
    run(0.5f);
    EXPECT_TRUE(animator("Slide").isTriggerSet("SlideLevel"));
    animator("Slide").resetTrigger("SlideLevel");
    EXPECT_FALSE(animator("Slide").isTriggerSet("SlideLevel"));
}

TEST_F(TriggerTest, WaitsWhileItsObjectIsInactive) {
    ASSERT_TRUE(load(sceneWith(slidePanel())));
    run(0.1f);
    eng::GameObject& panel = object("Slide");
    // Kept as a reference so the same animator can be called while its object is inactive.
    Animator& a = *panel.get<Animator>();
    panel.setActive(false);
    a.setTrigger("SlideLevel");
    // Half a second would finish the 0.3 s slide, so both the state and the height must show that
    // nothing ran.
    run(0.5f);
    EXPECT_EQ(a.currentState(), "Away");
    EXPECT_FLOAT_EQ(panel.localPosition().y, 20.0f);
    panel.setActive(true);
    // No second call is made: the trigger set while inactive has to survive and fire now.
    run(0.5f);
    EXPECT_EQ(a.currentState(), "Cover");
    EXPECT_FLOAT_EQ(panel.localPosition().y, 0.0f);
}

TEST_F(AnimTest, UnknownNamesAtRunTimeWriteOneErrorLineEach) {
    ASSERT_TRUE(load(sceneWith(doorObject(false))));
    run(0.1f);
    Animator& a = animator("Door");
    // Each entry misuses one operation. "doorOpen" differs from the real parameter "dooropen" only
    // in case, so the lookup must be case-sensitive.
    std::vector<std::pair<const char*, std::function<void()>>> misuse = {
        {"setBool unknown", [&] { a.setBool("doorOpen", true); }},
        {"getBool unknown", [&] { EXPECT_FALSE(a.getBool("doorOpen")); }},
        {"setTrigger unknown", [&] { a.setTrigger("open"); }},
        {"resetTrigger unknown", [&] { a.resetTrigger("open"); }},
        {"play unknown", [&] { a.play("Ajar"); }},
    };
    for (auto& [what, call] : misuse) {
        SCOPED_TRACE(what);
        // Cleared for each case, so the count below belongs to this call alone.
        eng::Log::instance().clear();
        EXPECT_NO_THROW(call());
        // Frames run after the call to show that the mistake neither repeats its error line nor
        // disturbs the state later.
        run(0.5f);
        EXPECT_EQ(errorLines(), 1);
        EXPECT_EQ(a.currentState(), "Closed");
        EXPECT_TRUE(colliderOn(*this));
    }
}

TEST_F(AnimTest, AnyTransitionsAndAtEndLoopAWalk) {
    ASSERT_TRUE(load(sceneWith(json::parse(R"({
        "name": "Kid",
        "components": [{"class": "Animator", "controller": {
            "parameters": {"iswalk": "bool"},
            "default": "Idle",
            "states": {
                "Idle": {"duration": 0.1, "children": {"Body": {"position.y": 0}}},
                "Up": {"duration": 0.2, "children": {"Body": {"position.y": 0.1}}},
                "Down": {"duration": 0.2, "children": {"Body": {"position.y": 0}}}
            },
            "transitions": [
                {"from": "any", "to": "Idle", "when": {"iswalk": false}},
                {"from": "Idle", "to": "Up", "when": {"iswalk": true}},
                {"from": "Up", "to": "Down", "atEnd": true},
                {"from": "Down", "to": "Up", "atEnd": true}
            ]}}],
        "children": [{"name": "Body", "position": [0.5, 0]}]
    })"))));
    // The condition of the "any" transition holds in every one of these frames, since iswalk
    // starts false and Idle is already current.
    run(0.2f);
    EXPECT_EQ(animator("Kid").currentState(), "Idle") << "any never re-enters the current state";
    animator("Kid").setBool("iswalk", true);
    std::vector<std::string> seen;
    // Both start outside the animated range of 0 to 0.1, so the first sample replaces them.
    float low = 1, high = -1;
    // Twenty frames make one second. With 0.2 s per step, that leaves room for about five states,
    // and the check below asks for at least four.
    for (int i = 0; i < 20; ++i) {
        run(0.05f);
        // Records changes only, so a state that lasts several frames appears once.
        if (seen.empty() || seen.back() != animator("Kid").currentState())
            seen.push_back(animator("Kid").currentState());
        low = std::min(low, object("Kid").child(0)->localPosition().y);
        high = std::max(high, object("Kid").child(0)->localPosition().y);
    }
    ASSERT_GE(seen.size(), 4u);
    // Strict alternation starting with Up also proves that Idle never shows up while walking.
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i % 2 ? "Down" : "Up");
    EXPECT_FLOAT_EQ(high, 0.1f);
    EXPECT_LT(low, 0.01f);
    // The states name "position.y", so the x of 0.5 from the scene must survive.
    EXPECT_FLOAT_EQ(object("Kid").child(0)->localPosition().x, 0.5f) << "only y is animated";
    animator("Kid").setBool("iswalk", false);
    // Idle takes 0.1 s and can be entered from either walking state through "any", so the result
    // does not depend on where the loop stopped.
    run(0.3f);
    EXPECT_EQ(animator("Kid").currentState(), "Idle");
    EXPECT_FLOAT_EQ(object("Kid").child(0)->localPosition().y, 0.0f);
}

// The pause panel plays while the game is paused (time scale 0) only if it asks for real time.
TEST_F(AnimTest, UnscaledAnimatorsPlayAtTimeScaleZero) {
    json panel = json::parse(R"({
        "name": "Panel2", "position": [0, 10],
        "components": [{"class": "Animator", "controller": {
            "parameters": {"PanelSlideDown": "bool"},
            "default": "Up",
            "states": {
                "Up": {"duration": 0.3, "self": {"position": [0, 10]}},
                "Down": {"duration": 0.3, "self": {"position": [0, 0]}}
            },
            "transitions": [
                {"from": "Up", "to": "Down", "when": {"PanelSlideDown": true}},
                {"from": "Down", "to": "Up", "when": {"PanelSlideDown": false}}
            ]}}]
    })");
    // Copied before unscaledTime is set below, so the two panels differ only in name and in that
    // setting.
    json scaled = panel;
    scaled["name"] = "Scaled";
    panel["components"][0]["unscaledTime"] = true;
    ASSERT_TRUE(load({{"objects", {panel, scaled}}}));
    // Both panels settle in their default state before time stops.
    run(0.1f);
    engine.clock().timeScale = 0;
    animator("Panel2").setBool("PanelSlideDown", true);
    animator("Scaled").setBool("PanelSlideDown", true);
    // Ten frames still run with a scaled step of 0. Real time covers the 0.3 s slide, while the
    // scaled panel must stay where it was.
    run(0.5f);
    EXPECT_FLOAT_EQ(object("Panel2").localPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(object("Scaled").localPosition().y, 10.0f);
}

TEST_F(AnimTest, TargetsAreFoundWhenTheyAppearAndMissingOnesAreSkipped) {
    ASSERT_TRUE(load(sceneWith(json::parse(R"({
        "name": "Rig",
        "components": [{"class": "Animator", "controller": {
            "parameters": {"on": "bool"},
            "default": "Off",
            "states": {
                "Off": {},
                "On": {"duration": 0.2, "children": {
                    "Late/Eye": {"scale": [2, 2]},
                    "Never": {"rotation": 90}}}
            },
            "transitions": [{"from": "Off", "to": "On", "when": {"on": true}}]}}]
    })"))));
    run(0.1f);
    animator("Rig").setBool("on", true);
    // On is entered while neither of its targets exists; half of its 0.2 s passes this way.
    run(0.1f);
    eng::World& w = engine.world();
    // Created in the middle of the transition, so the animator has to look for targets again after
    // the state was entered.
    eng::Ref late = w.create("Late", eng::Realm::Scene, object("Rig").ref());
    eng::Ref eye = w.create("Eye", eng::Realm::Scene, late);
    run(0.3f);
    // The path "Late/Eye" reaches a grandchild, and the value arrives in full although the target
    // came late.
    EXPECT_FLOAT_EQ(eye->localScale().x, 2.0f);
    // A scale given as two numbers leaves z at 1.
    EXPECT_FLOAT_EQ(eye->localScale().z, 1.0f);
    // The child "Never" is not created at all, and a missing target is skipped without an error
    // line.
    EXPECT_EQ(errorLines(), 0);
}

// Copies of one template each keep their own state and drive their own children.
class TemplateTest : public AnimTest {
protected:
    // Static because it runs before the base class is constructed. The template file therefore
    // exists on disk before the engine receives its assets path.
    static eng::EngineConfig config() {
        eng::EngineConfig c;
        c.assets = (std::filesystem::path(testing::TempDir()) / "anim-assets").string();
        std::filesystem::create_directories(c.assets + "/resources");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before anything reads it. Its name, door, is what the scene's "copy" and the later load
        // refer to.
        std::ofstream(c.assets + "/resources/door.json") << json{{"object", doorObject(true)}};
        return c;
    }
    TemplateTest() : AnimTest(config()) {}
};

TEST_F(TemplateTest, CopiesHaveIndependentAnimators) {
    ASSERT_TRUE(load(
        {{"objects", {{{"copy", "door"}, {"name", "A"}}, {{"copy", "door"}, {"name", "B"}}}}}));
    run(0.1f);
    // Only A is told to open, so any change in B would mean shared parameters or state.
    animator("A").setBool("dooropen", true);
    run(0.6f);
    EXPECT_EQ(animator("A").currentState(), "Open");
    EXPECT_EQ(animator("B").currentState(), "Closed");
    EXPECT_FALSE(animator("B").getBool("dooropen"));
    EXPECT_FLOAT_EQ(leafY(*this, "A"), 2.5f);
    EXPECT_FLOAT_EQ(leafY(*this, "B"), 0.0f);
    EXPECT_TRUE(colliderOn(*this, "B"));

    eng::Ref tmpl = engine.resources().load("door");
    // An assertion rather than an expectation, because the next line goes through the reference.
    ASSERT_TRUE(tmpl);
    // A's leaf stands at 2.5 by now; a leaf shared with the template would show that here.
    EXPECT_FLOAT_EQ(tmpl->child(0)->localPosition().y, 0.0f) << "the template is untouched";

    // A copy made while running must behave like those from the scene. It gets a name because the
    // helpers find objects by name.
    eng::Ref c = engine.world().instantiate(tmpl, eng::Vec2{3, 0});
    c->setName("C");
    run(0.1f);
    // The template was written with the trigger transition, so a copy can also open this way.
    animator("C").setTrigger("dooropen");
    run(0.6f);
    EXPECT_FLOAT_EQ(leafY(*this, "C"), 2.5f);
    // B has still received no call and must stay closed after both of the others have opened.
    EXPECT_FLOAT_EQ(leafY(*this, "B"), 0.0f);
}

}  // namespace
