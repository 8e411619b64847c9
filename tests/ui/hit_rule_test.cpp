// The hit test's rule, case by case: what a pointer going down on a drawn thing reaches.
#include "ui_fixture.hpp"

using nlohmann::json;

namespace {

// The Image and the Button sit on the same object, so the control has drawn area of its own. `at`
// is the offset from the canvas centre, with y pointing up.
json button(const char* name, std::vector<json> children = {}, eng::Vec2 at = {0, 0},
            bool interactable = true) {
    json e = element(name,
                     {{{"class", "Image"}, {"shape", "rounded"}},
                      {{"class", "Button"}, {"interactable", interactable}}},
                     at);
    e["children"] = children;
    return e;
}
// With `blocks` true the picture stops a pointer, unless it belongs to a control further up its
// parents. With false the pointer passes through to whatever lies below.
json picture(const char* name, eng::Vec2 at = {0, 0}, bool blocks = true) {
    return element(name, {{{"class", "Image"}, {"blocksPointer", blocks}}}, at);
}
json caption(const char* name) {
    return element(name, {{{"class", "Label"}, {"text", "Go"}}});
}

// `reaches` and `description` are separate because an empty `reaches` has several causes: a panel
// in the way, a control that takes no touches, or nothing there at all.
struct HitCase {
    const char* what;
    std::vector<json> elements;
    const char* probe;        // the element whose centre the pointer goes down on
    const char* reaches;      // the control's object, or "" for none
    const char* description;  // Hit::describe()
};

using HitRuleTest = UiTest;

TEST_F(HitRuleTest, APointerReachesTheControlWhoseDrawnAreaItLandsOn) {
    // The card itself takes touches. What locks it in the cases below is the Lock picture drawn
    // over it, so the same card is also used without Lock, where it can be reached.
    json lockedCard = button("Card", {picture("Look", {0, 10}), caption("CardLabel")}, {0, 0});
    std::vector<HitCase> cases = {
        {"a picture with blocking on, as a child of a button",
         {button("Left", {picture("Arrow")})},
         "Arrow",
         "Left",
         "Left"},
        {"a label on a button",
         {button("Play", {caption("PlayText")})},
         "PlayText",
         "Play",
         "Play"},
        {"a picture two levels down",
         {button("Sound", {json(picture("Box"))})},
         "Box",
         "Sound",
         "Sound"},
        {"a panel over a button",
         {button("Resume"), picture("Panel")},
         "Resume",
         "",
         "Panel (a panel that blocks pointers)"},
        {"a see-through picture over a button",
         {button("Resume"), picture("Glass", {}, false)},
         "Resume",
         "Resume",
         "Resume"},
        {"two overlapping buttons: the one drawn on top",
         {button("Under"), button("Over", {}, {40, 0})},
         "Under",
         "Over",
         "Over"},
        {"a button that takes no touches, and what lies under it",
         {button("Behind"), button("Greyed", {picture("GreyedIcon")}, {0, 0}, false)},
         "GreyedIcon",
         "",
         "Greyed (takes no touches)"},
        {"a locked skin card with its lock picture over it",
         {lockedCard, picture("Lock")},
         "Look",
         "",
         "Lock (a panel that blocks pointers)"},
        {"a skin card's preview", {lockedCard}, "Look", "Card", "Card"},
        {"a skin card's label", {lockedCard}, "CardLabel", "Card", "Card"},
        {"a label alone never blocks", {button("Skip"), caption("Title")}, "Title", "Skip", "Skip"},
        {"nothing at all", {caption("Title")}, "Title", "", "nothing"},
    };
    // The topmost thing that blocks decides, and its parents are searched for a control. Arrow
    // leads up to Left, while Panel has no control above it and ends the search with none. A
    // control that takes no touches ends it too: Greyed is reported, and Behind is not tried. For
    // the overlapping pair, Over spans x from 630 to 730, so it covers Under's centre at 640.
    for (const HitCase& c : cases) {
        ASSERT_TRUE(load(canvasScene(c.elements)));
        eng::Hit hit = ui.hitAt(centreOf(c.probe));
        std::string reached = hit.control ? hit.control->gameObject().name() : "";
        EXPECT_EQ(reached, c.reaches) << c.what;
        EXPECT_EQ(hit.describe(), c.description) << c.what;
        // A real pointer does the same as the test said.
        ui.pointerDown(1, centreOf(c.probe));
        frame();
        eng::Control* held = ui.held(1);
        EXPECT_EQ(held ? held->gameObject().name() : "", c.reaches) << c.what;
        // Pointer 1 is used again by the next case, so its hold has to end here.
        ui.pointerCancel(1);
        frame();
    }
}

// hitScale enlarges the area that takes a pointer but not the art: 100 × 1.3 = 130, so half of it
// is 65 pixels against the art's 50.
TEST_F(HitRuleTest, AHitScaleReachesPastTheArtOnlyWhereNothingElseIs) {
    json pad = element("Right", {{{"class", "Image"}, {"shape", "circle"}},
                                 {{"class", "HoldButton"}, {"hitScale", 1.3}}});
    json left = element("Left",
                        {{{"class", "Image"}, {"shape", "circle"}},
                         {{"class", "HoldButton"}, {"hitScale", 1.3}, {"value", -1}}},
                        {-125, 0});
    // 100 × 100 at the centre (640, 360): the reach ends 65 pixels from the centre.
    ASSERT_TRUE(load(canvasScene({pad, left})));
    struct Probe {
        eng::Vec2 at;
        const char* reaches;
    };
    // Left's centre is at x = 515, so its reach ends at 580 while Right's begins at 575, and the
    // two overlap in between. At 578 the distances are 62 to Right and 63 to Left; at 577 they are
    // 63 and 62, and the winner changes.
    const Probe probes[] = {
        {{640 + 60, 360}, "Right"},       // past the art, inside the reach
        {{640 + 60, 360 + 60}, "Right"},  // the reach is a rectangle, corners included
        {{640 + 70, 360}, ""},            // past the reach
        {{640 - 62, 360}, "Right"},       // between the two, nearer Right
        {{640 - 63, 360}, "Left"},        // between the two, nearer Left
    };
    for (const Probe& p : probes) {
        eng::Control* c = ui.hitTest(p.at);
        EXPECT_EQ(c ? c->gameObject().name() : "", p.reaches) << p.at.x << " " << p.at.y;
    }
    // Where something is drawn, the drawn thing decides.
    ASSERT_TRUE(load(canvasScene({pad, picture("Wall", {110, 0}), button("Other", {}, {0, 110})})));
    // Wall spans x from 700 to 800 and Right's reach ends at 705, so the probe at 700 is in both,
    // exactly on Wall's edge.
    EXPECT_EQ(ui.hitTest({640 + 60, 360}), nullptr) << "a panel blocks the reach";
    // Other spans y from 200 to 300 and Right's reach begins at 295, so the probe at 298 is in
    // both.
    eng::Control* c = ui.hitTest({640, 360 - 62});
    EXPECT_EQ(c ? c->gameObject().name() : "", "Other") << "a control's art wins over a reach";
}

TEST_F(HitRuleTest, PointsOffTheWindowReachNothing) {
    json full = element("Full", {{{"class", "Button"}}});
    // Component 0 is the UiRect that element() puts in front. Stretched, the button fills the
    // window, so a miss can't come from a gap in the layout.
    full["components"][0]["stretch"] = true;
    ASSERT_TRUE(load(canvasScene({full})));
    // Comparisons with NaN are false, so a check that merely looks for x < 0 or x > width would
    // let it through as on-screen.
    for (eng::Vec2 p : {eng::Vec2{-1, 10}, eng::Vec2{10, -0.5f}, eng::Vec2{1281, 10},
                        eng::Vec2{10, 1e9f}, eng::Vec2{NAN, 10}, eng::Vec2{10, INFINITY}}) {
        eng::Hit hit = ui.hitAt(p);
        EXPECT_EQ(hit.control, nullptr) << p.x << " " << p.y;
        EXPECT_EQ(hit.describe(), "off-screen");
    }
    EXPECT_NE(ui.hitTest({0, 0}), nullptr) << "the window's edges are on it";
    EXPECT_NE(ui.hitTest({1280, 720}), nullptr);
}

}  // namespace
