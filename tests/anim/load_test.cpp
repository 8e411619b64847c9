// Controller data in scene and template files: every problem names file, pointer and reason.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "anim_fixture.hpp"

using nlohmann::json;

namespace {

// The valid baseline that the bad cases patch, so their pointers depend on its layout: transition
// 0 is driven by a condition and transition 1 by a trigger. "lit" is declared with a literal true
// instead of a type name, which the loader must also accept.
json controller() {
    return json::parse(R"({
        "parameters": {"open": "bool", "Poke": "trigger", "lit": true},
        "default": "Shut",
        "states": {
            "Shut": {"self": {"TestSprite.colour": "#000000"}},
            "Open": {"duration": 0.2, "easing": "smooth",
                     "self": {"TestSprite.colour": "#ffffff", "active": true},
                     "children": {"Body/Eye": {"scale.x": 2}}}
        },
        "transitions": [
            {"from": "Shut", "to": "Open", "when": {"open": true}},
            {"from": "any", "to": "Shut", "trigger": "Poke", "set": {"lit": false}}
        ]
    })");
}

// The Animator comes second, after the TestSprite it animates. That order is where the
// "/components/1" in kAt and in the template test comes from.
json objectWith(const json& controllerData) {
    return {{"name", "Thing"},
            {"components",
             {{{"class", "TestSprite"}}, {{"class", "Animator"}, {"controller", controllerData}}}}};
}

// File name and JSON pointer shared by the expected errors. It holds for a scene whose first
// object comes from objectWith(); another component ahead of the Animator would shift the index
// and break the whole table.
const std::string kAt = "test.json:/objects/0/components/1/controller";

struct BadCase {
    json patch;         // JSON patch over controller()
    std::string error;  // the start of the one error expected
};

using LoadTest = AnimTest;

// Guards the table below: if the unpatched controller did not load, a bad case could fail for a
// reason other than its patch.
TEST_F(LoadTest, TheSampleControllerIsValid) {
    EXPECT_TRUE(load(sceneWith(objectWith(controller()))));
}

// Each case puts one fault into a fresh copy of the controller, and the loader must answer with
// exactly one error, so a fault may not cause follow-up messages.
TEST_F(LoadTest, EachProblemIsOneErrorWithItsPointer) {
    // Builds a patch of one operation. A null value leaves "value" out, as "remove" needs, so this
    // helper cannot patch a JSON null into the controller.
    auto op = [](const char* kind, const char* path, json value = nullptr) {
        json o = {{"op", kind}, {"path", path}};
        if (!value.is_null()) o["value"] = value;
        return json::array({o});
    };
    // In a JSON pointer "~1" stands for "/", so "Body~1Eye" is the key "Body/Eye", and
    // "Body~1~1Eye" is "Body//Eye", with an empty child name between the slashes. "replace" and
    // "remove" need a path that exists in controller(); "add" can create the last key.
    std::vector<BadCase> cases = {
        {op("replace", "/transitions/0/to", "Ajar"),
         kAt + "/transitions/0/to: unknown state 'Ajar'"},
        {op("replace", "/transitions/0/from", "Ajar"),
         kAt + "/transitions/0/from: unknown state 'Ajar'"},
        {op("replace", "/transitions/0/when", {{"opened", true}}),
         kAt + "/transitions/0/when/opened: unknown parameter 'opened'"},
        {op("replace", "/transitions/1/trigger", "Pokee"),
         kAt + "/transitions/1/trigger: unknown parameter 'Pokee'"},
        {op("replace", "/transitions/1/set", {{"shut", true}}),
         kAt + "/transitions/1/set/shut: unknown parameter 'shut'"},
        {op("replace", "/transitions/0/when", {{"Poke", true}}),
         kAt + "/transitions/0/when/Poke: 'Poke' is a trigger"},
        {op("remove", "/transitions/0/when"),
         kAt + "/transitions/0: a transition needs a condition"},
        {op("remove", "/transitions/0/from"), kAt + "/transitions/0: expected \"from\""},
        {op("replace", "/default", "Ajar"), kAt + "/default: unknown state 'Ajar'"},
        {op("remove", "/default"), kAt + ": expected \"default\""},
        {op("add", "/parameters/speed", "float"), kAt + "/parameters/speed: expected \"bool\""},
        {op("add", "/states/Open/loop", true), kAt + "/states/Open/loop: unknown key"},
        {op("replace", "/states/Open/easing", "bouncy"),
         kAt + "/states/Open/easing: expected \"linear\", \"smooth\" or \"step\""},
        {op("replace", "/states/Open/duration", -1),
         kAt + "/states/Open/duration: expected seconds"},
        {op("add", "/states/Open/self/Sprit.colour", "#ffffff"),
         kAt + "/states/Open/self/Sprit.colour: unknown class 'Sprit'"},
        {op("add", "/states/Open/children/Body~1Eye/TestSprite.color", {1, 1, 1}),
         kAt + "/states/Open/children/Body~1Eye/TestSprite.color: TestSprite has no field 'color'"},
        {op("add", "/states/Open/self/TestSprite.frame", 3),
         kAt + "/states/Open/self/TestSprite.frame: TestSprite.frame cannot be animated"},
        {op("add", "/states/Open/self/positon", {0, 0}),
         kAt + "/states/Open/self/positon: unknown property 'positon'"},
        {op("add", "/states/Open/self/position.w", 0),
         kAt + "/states/Open/self/position.w: unknown property 'position.w'"},
        {op("add", "/states/Open/self/position", "up"),
         kAt + "/states/Open/self/position: expected [x, y] or [x, y, z]"},
        {op("replace", "/states/Open/self/TestSprite.colour", "#ggg"),
         kAt + "/states/Open/self/TestSprite.colour: expected a colour"},
        {op("replace", "/states/Open/self/active", {{"value", true}, {"at", "middle"}}),
         kAt + "/states/Open/self/active/at: expected \"start\" or \"end\""},
        {op("add", "/states/Open/children/Body~1~1Eye", json::object()),
         kAt + "/states/Open/children/Body~1~1Eye: expected child names separated by '/'"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.patch.dump());
        std::vector<std::string> errors;
        // patch() returns a changed copy of a newly built controller, so no case sees the fault of
        // an earlier one.
        EXPECT_FALSE(load(sceneWith(objectWith(controller().patch(c.patch))), &errors));
        // Fatal because errors[0] is read next; a wrong count ends the test at this case.
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        // Only the start is compared, so the loader may add detail after the expected text.
        EXPECT_EQ(errors[0].substr(0, c.error.size()), c.error) << errors[0];
    }
}

// The Animator is the only component here, so the pointer has index 0 instead of the 1 in kAt.
TEST_F(LoadTest, AnAnimatorWithoutControllerDataIsAnError) {
    json scene = sceneWith({{"components", {{{"class", "Animator"}}}}});
    std::vector<std::string> errors;
    EXPECT_FALSE(load(scene, &errors));
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". What the loader expected there is left open.
    EXPECT_EQ(errors[0].rfind("test.json:/objects/0/components/0/controller: expected", 0), 0u)
        << errors[0];
}

// Puts a broken template on disk before the engine of the base fixture is set up with that assets
// directory.
class TemplateLoadTest : public AnimTest {
protected:
    // Static because it runs to supply the base constructor's argument, when no fixture object
    // exists yet.
    static eng::EngineConfig config() {
        eng::EngineConfig c;
        c.assets = (std::filesystem::path(testing::TempDir()) / "anim-bad-assets").string();
        // Creates missing parents too and accepts a directory left by an earlier run, whose
        // lamp.json is then overwritten.
        std::filesystem::create_directories(c.assets + "/resources");
        json bad = controller();
        // The same fault as the first bad case above, so only the file name and the start of the
        // pointer differ.
        bad["transitions"][0]["to"] = "Ajar";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything loads it. The object sits under "object", so its pointers start
        // with "/object" and not "/objects/0".
        std::ofstream(c.assets + "/resources/lamp.json") << json{{"object", objectWith(bad)}};
        return c;
    }
    TemplateLoadTest() : AnimTest(config()) {}
};

TEST_F(TemplateLoadTest, ProblemsInATemplateNameTheTemplateFile) {
    std::vector<std::string> errors;
    EXPECT_FALSE(load(sceneWith({{"copy", "lamp"}}), &errors));
    std::string expected = engine.config().assets +
                           "/resources/lamp.json:/object/components/1/controller/transitions/0/to: "
                           "unknown state 'Ajar'";
    // Here the whole message must match, but it may stand among others, unlike in the table of bad
    // cases.
    EXPECT_NE(std::find(errors.begin(), errors.end(), expected), errors.end())
        << testing::PrintToString(errors);
}

}  // namespace
