// Buttons: clicks run the bound operations in order; what takes a touch and what does not.
#include "ui_fixture.hpp"

using nlohmann::json;

namespace {

/// A canvas with two recorders, a button bound to `ops` (targets X or Y by letter) and `extra`
/// elements drawn over it.
json buttonScene(const std::vector<std::pair<const char*, const char*>>& bindings,
                 const std::vector<json>& extra = {}) {
    // The two arrays run in parallel: ops[i] is called on targets[i]. A target is given by the
    // scene id ("x"), while the recorded calls show the object's name ("X").
    json targets = json::array(), ops = json::array();
    for (auto& [target, op] : bindings) {
        targets.push_back({{"ref", target}});
        ops.push_back(op);
    }
    // The button is the canvas's first child, and its Button component has index 2, after the one
    // element() puts in front and the Image. The paths in the load error test depend on both
    // positions.
    std::vector<json> children = {
        element("Button",
                {{{"class", "Image"}}, {{"class", "Button"}, {"targets", targets}, {"ops", ops}}})};
    // Later siblings are drawn on top, so every extra element lies above the button wherever they
    // overlap.
    for (auto& e : extra) children.push_back(e);
    json scene = canvasScene(children);
    // The recorders are appended after the canvas, which keeps the canvas at /objects/0, and they
    // sit outside it, so they are never drawn or hit.
    scene["objects"].push_back(
        {{"id", "x"}, {"name", "X"}, {"components", {{{"class", "Recorder"}}}}});
    scene["objects"].push_back(
        {{"id", "y"}, {"name", "Y"}, {"components", {{{"class", "Recorder"}}}}});
    return scene;
}

using ButtonTest = UiTest;

TEST_F(ButtonTest, AClickRunsTheBoundOperationsInOrder) {
    // X and Y alternate so that running the operations grouped by target would give a different
    // list from running them in binding order.
    ASSERT_TRUE(load(buttonScene({{"x", "A"}, {"y", "B"}, {"x", "B"}, {"y", "A"}})));
    eng::Vec2 at = centreOf("Button");
    ui.pointerDown(1, at);
    frame();
    EXPECT_TRUE(object("Button").get<eng::Button>()->pressed());
    EXPECT_TRUE(Recorder::calls.empty()) << "the click is on release";
    ui.pointerUp(1, at);
    frame();
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"X.A", "Y.B", "X.B", "Y.A"}));
    EXPECT_FALSE(object("Button").get<eng::Button>()->pressed());
}

// Both events arrive before any frame runs, so a button that merely compared the pointer's state
// from one frame to the next would miss the press.
TEST_F(ButtonTest, DownAndUpInOneFrameIsStillAClick) {
    ASSERT_TRUE(load(buttonScene({{"x", "A"}})));
    ui.pointerDown(1, centreOf("Button"));
    ui.pointerUp(1, centreOf("Button"));
    frame();
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"X.A"}));
}

TEST_F(ButtonTest, ReleasingOffTheButtonIsNoClick) {
    ASSERT_TRUE(load(buttonScene({{"x", "A"}})));
    ui.pointerDown(1, centreOf("Button"));
    ui.pointerMove(1, {5, 5});
    ui.pointerUp(1, {5, 5});
    frame();
    EXPECT_TRUE(Recorder::calls.empty());
    // Going down elsewhere and coming up on the button is no click either.
    ui.pointerDown(2, {5, 5});
    // Pointer 2 went down where there is no control, so it holds nothing, and coming up over the
    // button can't finish a press that never began.
    ui.pointerUp(2, centreOf("Button"));
    frame();
    EXPECT_TRUE(Recorder::calls.empty());
}

TEST_F(ButtonTest, InactiveOrNonInteractableButtonsTakeNoTouches) {
    ASSERT_TRUE(load(buttonScene({{"x", "A"}})));
    eng::GameObject& obj = object("Button");
    auto& button = *obj.get<eng::Button>();
    eng::Vec2 at = centreOf("Button");
    // All three switches are set again in each round, so exactly one is off: interactable in round
    // 0, the component in round 1, the whole object in round 2.
    for (int variant = 0; variant < 3; ++variant) {
        button.interactable = variant != 0;
        button.setEnabled(variant != 1);
        obj.setActive(variant != 2);
        EXPECT_EQ(ui.hitTest(at), nullptr) << variant;
        ui.pointerDown(1, at);
        ui.pointerUp(1, at);
        frame();
        // A script press is refused under the same conditions as a real pointer, and it reports
        // that by returning false.
        EXPECT_FALSE(ui.pressObject(obj.ref(), 3)) << variant;
        EXPECT_TRUE(Recorder::calls.empty()) << variant;
        obj.setActive(true);
        button.setEnabled(true);
    }
}

TEST_F(ButtonTest, TheTopMostElementTakesThePointer) {
    json blocker = element("Cover", {{{"class", "Image"}}});
    json seeThrough = element("Glass", {{{"class", "Image"}, {"blocksPointer", false}}});
    json label = element("Caption", {{{"class", "Label"}, {"text", "Go"}}});
    // Both extras are drawn over the button's centre, yet neither stops the pointer: the picture
    // has blocksPointer off, and a label doesn't block.
    ASSERT_TRUE(load(buttonScene({{"x", "A"}}, {seeThrough, label})));
    EXPECT_EQ(ui.hitTest(centreOf("Button")), object("Button").get<eng::Button>());

    ASSERT_TRUE(load(buttonScene({{"x", "A"}}, {blocker})));
    EXPECT_EQ(ui.hitTest(centreOf("Button")), nullptr);
    ui.pointerDown(1, centreOf("Button"));
    ui.pointerUp(1, centreOf("Button"));
    frame();
    EXPECT_TRUE(Recorder::calls.empty());
    // The hit test reads the current state, so hiding the cover counts at once, without a frame in
    // between.
    object("Cover").setActive(false);
    EXPECT_EQ(ui.hitTest(centreOf("Button")), object("Button").get<eng::Button>());
}

TEST_F(ButtonTest, AHigherCanvasIsOnTop) {
    json scene = buttonScene({{"x", "A"}});
    // Shade lies over the button's centre on a canvas of its own. Sort order 1 puts that canvas
    // above the button's and -1 puts it below, whatever the order of the objects in the scene.
    scene["objects"].push_back(
        {{"name", "Overlay"},
         {"components", {{{"class", "Canvas"}, {"sortOrder", 1}}}},
         {"children", json::array({element("Shade", {{{"class", "Image"}}})})}});
    ASSERT_TRUE(load(scene));
    EXPECT_EQ(ui.hitTest(centreOf("Button")), nullptr);
    object("Overlay").get<eng::Canvas>()->sortOrder = -1;
    EXPECT_EQ(ui.hitTest(centreOf("Button")), object("Button").get<eng::Button>());
}

TEST_F(ButtonTest, PressObjectGoesThroughTheHitTestAtTheCentre) {
    json cover = element("Cover", {{{"class", "Image"}}});
    ASSERT_TRUE(load(buttonScene({{"x", "A"}, {"y", "B"}}, {cover})));
    // A refused press leaves the pointer id free, so id 7 can be used again below once the cover
    // is hidden.
    EXPECT_FALSE(ui.pressObject(object("Button").ref(), 7)) << "covered";
    EXPECT_FALSE(ui.pressObject(object("X").ref(), 8)) << "no control there";
    object("Cover").setActive(false);
    EXPECT_TRUE(ui.pressObject(object("Button").ref(), 7));
    frame();
    EXPECT_EQ(ui.held(7), object("Button").get<eng::Button>());
    // Releasing a script press counts as coming up on the button, so it clicks just as a finger
    // would.
    ui.releasePointer(7);
    frame();
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"X.A", "Y.B"}));
    EXPECT_EQ(ui.held(7), nullptr);
}

TEST_F(ButtonTest, AFailingOrVanishedTargetIsLoggedAndTheRestStillRun) {
    ASSERT_TRUE(load(buttonScene({{"x", "Fail"}, {"y", "A"}, {"x", "B"}})));
    // X is the target of the first and third bindings, so both are skipped and Y.A in the middle
    // is the one call left.
    engine.world().destroyNow(engine.world().findByName("X"));
    // click() runs the operations before it returns, so the results can be read without a frame.
    object("Button").get<eng::Button>()->click();
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"Y.A"}));
    EXPECT_TRUE(eng::Log::instance().contains("Button Button: the target of 'Fail' is gone"));

    ASSERT_TRUE(load(buttonScene({{"x", "Fail"}, {"y", "A"}})));
    // The list of calls is shared by all recorders, so it is emptied to leave just what the second
    // click adds.
    Recorder::calls.clear();
    object("Button").get<eng::Button>()->click();
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"Y.A"}));
    EXPECT_TRUE(eng::Log::instance().contains("Recorder.Fail on X: it broke"));
}

// The first operation removes the button whose list is being run, and the second must still be
// called. The extra frame at the end shows that the UI keeps working once the button and its
// released pointer are gone.
TEST_F(ButtonTest, AnOperationMayRemoveTheButtonItself) {
    ASSERT_TRUE(load(buttonScene({{"x", "RemoveButton"}, {"y", "A"}})));
    ui.pointerDown(1, centreOf("Button"));
    ui.pointerUp(1, centreOf("Button"));
    frame();
    EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"X.RemoveButton", "Y.A"}));
    EXPECT_FALSE(engine.world().findByName("Button"));
    frame();
}

// One faulty pair of arrays, written over a good button's own, with the full text of the single
// error it must give.
struct BadBinding {
    json targets, ops;
    std::string error;
};

TEST_F(ButtonTest, BadBindingsAreLoadErrorsWithFilePointerAndReason) {
    const std::string at = "test.json:/objects/0/children/0/components/2";
    std::vector<BadBinding> cases = {
        {{{{"ref", "x"}}, {{"ref", "y"}}},
         {"A", "Jump"},
         at + "/ops/1: no operation 'Jump' on object 'Y'"},
        {{nullptr}, {"A"}, at + "/targets/0: no target object for 'A'"},
        {{{{"ref", "x"}}}, {"A", "B"}, at + "/ops: 2 operations for 1 targets"},
    };
    // The path names the guilty entry: /ops/1 for the unknown operation in second place,
    // /targets/0 for the null target. When the lengths differ, the error is for /ops as a whole,
    // and the unpaired 'B' adds no second one.
    for (auto& c : cases) {
        json scene = buttonScene({});
        // This must be a reference: a copy would leave the scene unchanged, and it would load
        // without an error.
        auto& button = scene["objects"][0]["children"][0]["components"][2];
        button["targets"] = c.targets;
        button["ops"] = c.ops;
        std::vector<std::string> errors;
        EXPECT_FALSE(load(scene, &errors));
        ASSERT_EQ(errors.size(), 1u) << c.error;
        EXPECT_EQ(errors[0], c.error);
    }
}

}  // namespace
