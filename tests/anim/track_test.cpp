// Property tracks: what each property name writes, easing, and when bools switch.
#include <string>
#include <vector>

#include "anim_fixture.hpp"

using eng::GameObject;
using nlohmann::json;

namespace {

// "Thing" starts at [1, 2, 3] with a white TestSprite; "go" moves it from A to B, which drives
// `property` to `target` over one second.
json thing(const std::string& property, const json& target, const char* easing = "linear") {
    // A has no tracks, so the values given below are the ones the move to B starts from.
    json states = {{"A", json::object()},
                   {"B", {{"duration", 1.0}, {"easing", easing}, {"self", {{property, target}}}}}};
    // The z values 3 and 5 are there to show that a two-value target leaves z alone. Other tests
    // reach into this layout by index: the sprite is component 0 and the Animator component 1.
    return json{
        {"name", "Thing"},
        {"position", {1, 2, 3}},
        {"components",
         {{{"class", "TestSprite"}, {"pivot", {0, 0, 5}}},
          {{"class", "Animator"},
           {"controller",
            {{"parameters", {{"go", "bool"}}},
             {"default", "A"},
             {"states", states},
             {"transitions", {{{"from", "A"}, {"to", "B"}, {"when", {{"go", true}}}}}}}}}}}};
}

class TrackTest : public AnimTest {
protected:
    // Starts the A → B transition and steps the animator itself, `seconds` into state B.
    void playFor(float seconds) {
        eng::Animator& a = animator("Thing");
        // A step of no length while "go" is still false, when the transition cannot be taken yet.
        a.update(0);
        a.setBool("go", true);
        // Takes the transition without spending time, so `seconds` counts from the very start of
        // B's one-second move.
        a.update(0);
        ASSERT_EQ(a.currentState(), "B");
        // Eight steps rather than one, so that values build up over several updates. Dividing by 8
        // is exact in binary: 0.25 becomes eight steps of 0.03125, which add up to exactly 0.25
        // again.
        for (int i = 0; i < 8; ++i) a.update(seconds / 8);
    }
    GameObject& it() { return object("Thing"); }
    TestSprite& sprite() { return *it().get<TestSprite>(); }
};

// What a case looks at afterwards, as numbers (bools as 0 and 1).
std::vector<float> observe(const std::string& what, GameObject& o, TestSprite& s) {
    auto v3 = [](eng::Vec3 v) { return std::vector<float>{v.x, v.y, v.z}; };
    if (what == "position") return v3(o.localPosition());
    if (what == "scale") return v3(o.localScale());
    if (what == "rotation") return {o.localRotation()};
    if (what == "active") return {o.activeSelf() ? 1.0f : 0.0f};
    if (what == "colour") return {s.colour.r, s.colour.g, s.colour.b, s.colour.a};
    if (what == "fade") return {s.fade};
    if (what == "offset") return {s.offset.x, s.offset.y};
    if (what == "pivot") return v3(s.pivot);
    if (what == "flipX") return {s.flipX ? 1.0f : 0.0f};
    if (what == "enabled") return {s.enabled() ? 1.0f : 0.0f};
    // A misspelt name in a table fails here by name, not just as a puzzling mismatch against an
    // empty list.
    ADD_FAILURE() << "nothing to observe as " << what;
    return {};
}

struct PropertyCase {
    const char* property;
    json target;
    const char* observed;
    std::vector<float> expected;
};

TEST_F(TrackTest, EachPropertyReachesItsTarget) {
    // The alpha byte of "#ff000080" is hex 80, which is 128 of 255.
    const float half = 128 / 255.0f;
    // Parts that a target does not name must keep their start value: position [4, 5] gives [4, 5,
    // 3], "position.x" changes x alone, and pivot [1, 1] keeps its z of 5.
    std::vector<PropertyCase> cases = {
        {"position", {4, 5}, "position", {4, 5, 3}},
        {"position", {4, 5, 6}, "position", {4, 5, 6}},
        {"position.x", 7, "position", {7, 2, 3}},
        {"scale", {2, 3}, "scale", {2, 3, 1}},
        {"rotation", 45, "rotation", {45}},
        {"active", false, "active", {0}},
        {"TestSprite.colour", "#ff000080", "colour", {1, 0, 0, half}},
        {"TestSprite.colour", {0, 0.5, 1}, "colour", {0, 0.5f, 1, 1}},
        {"TestSprite.colour.a", 0, "colour", {1, 1, 1, 0}},
        {"TestSprite.fade", 0.75, "fade", {0.75f}},
        {"TestSprite.offset", {1, -1}, "offset", {1, -1}},
        {"TestSprite.offset.y", 2, "offset", {0, 2}},
        {"TestSprite.pivot", {1, 1}, "pivot", {1, 1, 5}},
        {"TestSprite.flipX", true, "flipX", {1}},
        {"TestSprite.enabled", false, "enabled", {0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = " + c.target.dump());
        ASSERT_TRUE(load(sceneWith(thing(c.property, c.target))));
        // Held before playing: lookups no longer find the object once "active" switches it off.
        GameObject& o = it();
        // Taken before playing for the same reason as the object.
        eng::Animator& a = animator("Thing");
        playFor(1.0f);
        // Compared exactly, not within a tolerance: at the end of the duration the property must
        // hold the target itself.
        EXPECT_EQ(observe(c.observed, o, *o.get<TestSprite>()), c.expected);
        EXPECT_FALSE(a.isInTransition());
    }
}

TEST_F(TrackTest, EasingShapesTheWayThere) {
    struct Case {
        const char* easing;
        float quarter;
    };
    // "smooth" gives 3t² - 2t³: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625. "step" stays at
    // the start value until the end.
    for (Case c : {Case{"linear", 0.25f}, Case{"smooth", 0.15625f}, Case{"step", 0.0f}}) {
        SCOPED_TRACE(c.easing);
        ASSERT_TRUE(load(sceneWith(thing("TestSprite.fade", 1, c.easing))));
        playFor(0.25f);
        EXPECT_FLOAT_EQ(sprite().fade, c.quarter);
        EXPECT_TRUE(animator("Thing").isInTransition());
        // Three more quarters bring the time in B to one second, where all three easings must meet
        // at the target.
        for (int i = 0; i < 3; ++i) animator("Thing").update(0.25f);
        EXPECT_FLOAT_EQ(sprite().fade, 1.0f);
    }
}

TEST_F(TrackTest, BoolsSwitchOnAtTheStartAndOffAtTheEndUnlessTold) {
    struct Case {
        json target;
        bool midway, atEnd;
    };
    // A bare bool is on for the whole move: true switches at the start, false at the end. The
    // object form overrides that moment with "at".
    std::vector<Case> cases = {
        {true, true, true},
        {false, true, false},
        {{{"value", false}, {"at", "start"}}, false, false},
        {{{"value", true}, {"at", "end"}}, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.target.dump());
        // The target may be a bare bool or an object holding "value"; both forms must give the
        // value the sprite ends on.
        bool to = c.target.is_boolean() ? c.target.get<bool>() : c.target["value"].get<bool>();
        json scene = sceneWith(thing("TestSprite.flipX", c.target));
        // Starts the sprite on the opposite value, so the switch can be seen. For target false it
        // begins as true, and a midway true means that it has not switched yet.
        scene["objects"][0]["components"][0]["flipX"] = !to;
        ASSERT_TRUE(load(scene));
        playFor(0.5f);
        EXPECT_EQ(sprite().flipX, c.midway);
        animator("Thing").update(0.5f);
        EXPECT_EQ(sprite().flipX, c.atEnd);
    }
}

TEST_F(TrackTest, TheDefaultStatesPoseHoldsFromTheFirstFrame) {
    json scene = sceneWith(thing("position", {0, 0}));
    // With B as the default state the animator begins there without a transition, so B's
    // one-second duration must not delay its pose.
    scene["objects"][0]["components"][1]["controller"]["default"] = "B";
    ASSERT_TRUE(load(scene));
    animator("Thing").update(0.01f);
    // After a hundredth of a second x and y are already at the target, while z keeps the 3 of the
    // scene.
    EXPECT_EQ(it().localPosition(), (eng::Vec3{0, 0, 3}));
    EXPECT_FALSE(animator("Thing").isInTransition());
}

}  // namespace
