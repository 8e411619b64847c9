// Canvas scaling, element placement and draw order.
#include "ui_fixture.hpp"

using eng::Rect;
using nlohmann::json;

namespace {

// Checks where UI elements land in the window, in which order they are drawn, and which errors bad
// values give. Positions are in reference pixels with y upward from the bottom-left, while
// expected rects are window pixels with y downward from the top-left. CanvasMapping converts
// between the two and is tested alone first. The other tests load a JSON scene through the UiTest
// fixture and ask screenRect for the result, some after resizing the window or moving an object.
// No frame is run, so a rect must follow from the current state at once.
struct MappingCase {
    int w, h;
    float scale;
    eng::Vec2 size;  // canvas in reference pixels
};

// The scale is min(w / 1280, h / 720) and the canvas is the window divided by it. For 640 x 720
// that is min(0.5, 1) = 0.5, giving 1280 x 1440.
TEST(CanvasMapping, ScalesByTheTighterSideAndCoversTheWindow) {
    std::vector<MappingCase> cases = {
        {1280, 720, 1, {1280, 720}},
        {2560, 1440, 2, {1280, 720}},
        {1920, 720, 1, {1920, 720}},     // wider: the canvas grows sideways
        {640, 720, 0.5f, {1280, 1440}},  // narrower: it grows upward
    };
    for (auto& c : cases) {
        auto m = eng::CanvasMapping::forWindow(c.w, c.h);
        EXPECT_FLOAT_EQ(m.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(m.size.x, c.size.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(m.size.y, c.size.y) << c.w << "x" << c.h;
        // The reference origin is the bottom-left corner, which in window pixels is y = h.
        EXPECT_EQ(m.toWindow(eng::Vec2{0, 0}), (eng::Vec2{0, static_cast<float>(c.h)}));
        eng::Vec2 back = m.toReference(m.toWindow(eng::Vec2{100, 50}));
        EXPECT_NEAR(back.x, 100, 1e-3);
        EXPECT_NEAR(back.y, 50, 1e-3);
    }
}

TEST(CanvasMapping, ADegenerateWindowStillMapsToFiniteNumbers) {
    // Zero and negative sides would otherwise give a zero or negative scale, and dividing by zero
    // gives sizes that are not finite.
    auto m = eng::CanvasMapping::forWindow(0, -5);
    EXPECT_GT(m.scale, 0);
    EXPECT_TRUE(std::isfinite(m.size.x) && std::isfinite(m.size.y));
}

using LayoutTest = UiTest;

struct PlaceCase {
    json rect;  // UiRect fields
    // Offset from the anchor point to the element's pivot, y upward. In the bottom-left case, 20
    // up with height 80 puts the top edge at 720 - 20 - 80 = 620.
    json position;
    Rect expected;  // window pixels at 1280 × 720
};

TEST_F(LayoutTest, AnchorPivotSizeAndPositionPlaceTheElement) {
    std::vector<PlaceCase> cases = {
        // Centred 100 × 100.
        {{{"size", {100, 100}}}, {0, 0}, {590, 310, 100, 100}},
        // Bottom-left corner, pivot bottom-left, 20 px in.
        {{{"anchor", {0, 0}}, {"pivot", {0, 0}}, {"size", {200, 80}}},
         {20, 20},
         {20, 620, 200, 80}},
        // Top-right corner, pivot top-right.
        {{{"anchor", {1, 1}}, {"pivot", {1, 1}}, {"size", {50, 40}}}, {0, 0}, {1230, 0, 50, 40}},
        // Full screen, then with a margin and slid half a screen to the right.
        {{{"stretch", true}}, {0, 0}, {0, 0, 1280, 720}},
        {{{"stretch", true}, {"margin", 10}}, {640, 0}, {650, 10, 1260, 700}},
    };
    for (auto& c : cases) {
        // Works on a copy, so the failure message prints the fields as the case lists them,
        // without the class.
        json rect = c.rect;
        rect["class"] = "UiRect";
        ASSERT_TRUE(load(canvasScene(
            {{{"name", "E"}, {"position", c.position}, {"components", json::array({rect})}}})));
        EXPECT_EQ(eng::screenRect(object("E")), c.expected) << c.rect.dump();
    }
}

TEST_F(LayoutTest, ChildrenSitInTheirParentAndInheritItsScale) {
    json panel = {
        {"name", "Panel"},
        {"position", {0, 0}},
        {"scale", {2, 2}},
        {"components", {{{"class", "UiRect"}, {"size", {200, 100}}}}},
        {"children",
         {{{"name", "Corner"},
           {"position", {10, 0}},
           {"components",
            {{{"class", "UiRect"}, {"anchor", {0, 0}}, {"pivot", {0, 0}}, {"size", {20, 20}}}}}}}}};
    ASSERT_TRUE(load(canvasScene({panel})));
    // Doubled to 400 x 200 about the centre (640, 360), so the left edge is 640 - 200 = 440 and
    // the top 360 - 100 = 260.
    EXPECT_EQ(eng::screenRect(object("Panel")), (Rect{440, 260, 400, 200}));
    // 10 px in the parent's doubled space, 20 px doubled.
    EXPECT_EQ(eng::screenRect(object("Corner")), (Rect{460, 420, 40, 40}));
}

TEST_F(LayoutTest, MovingThePositionSlidesThePanel) {
    json panel = {{"name", "Panel"},
                  {"components", json::array({{{"class", "UiRect"}, {"stretch", true}}})}};
    ASSERT_TRUE(load(canvasScene({panel})));
    // One full reference width to the left, which leaves the panel just outside the window with
    // its size unchanged.
    object("Panel").setLocalPosition({-1280, 0, 0});
    EXPECT_EQ(eng::screenRect(object("Panel")), (Rect{-1280, 0, 1280, 720}));
}

TEST_F(LayoutTest, EdgeAnchoredElementsFollowTheWindowEdges) {
    ASSERT_TRUE(load(canvasScene({element("Right", {})})));
    // Set on the live component after loading, so the layout must read the fields afresh.
    object("Right").get<eng::UiRect>()->anchor = {1, 0};
    object("Right").get<eng::UiRect>()->pivot = {1, 0};
    ui.setWindowSize(1920, 720);
    EXPECT_EQ(eng::screenRect(object("Right")), (Rect{1820, 620, 100, 100}));
    ui.setWindowSize(2560, 1440);
    // At scale 2 the 100-pixel element covers 200 window pixels and still touches both edges: 2560
    // - 200 = 2360 and 1440 - 200 = 1240.
    EXPECT_EQ(eng::screenRect(object("Right")), (Rect{2360, 1240, 200, 200}));
}

TEST_F(LayoutTest, OnAnUprightWindowAnElementTakesItsUprightScaleShiftAndSize) {
    // The upright scale multiplies the position as well as the size, and the shift is added
    // afterwards unscaled: x is 20 * 2 + 0 = 40, y is 10 * 2 + 30 = 50.
    json corner = {
        {"name", "Corner"},
        {"position", {20, 10}},
        {"components",
         {{{"class", "UiRect"},
           {"anchor", {0, 0}},
           {"pivot", {0, 0}},
           {"size", {100, 50}},
           {"uprightScale", 2},
           {"uprightShift", {0, 30}}}}},
        {"children",
         {{{"name", "Inside"}, {"components", {{{"class", "UiRect"}, {"size", {10, 10}}}}}}}}};
    // A bar that takes another shape upright (a half-given size is no size: it keeps its own).
    json bar = {
        {"name", "Bar"},
        {"components", {{{"class", "UiRect"}, {"size", {100, 50}}, {"uprightSize", {600, 40}}}}}};
    // With one side zero, uprightSize is ignored whole; the 600 is not used either.
    json half = {
        {"name", "Half"},
        {"components", {{{"class", "UiRect"}, {"size", {100, 50}}, {"uprightSize", {600, 0}}}}}};
    ASSERT_TRUE(load(canvasScene({corner, bar, half})));
    // Lying down: as laid out.
    EXPECT_EQ(eng::screenRect(object("Corner")), (Rect{20, 660, 100, 50}));
    EXPECT_EQ(eng::screenRect(object("Bar")), (Rect{590, 335, 100, 50}));
    // Upright 720 x 1280 (scale 0.5625): position (40, 50), size 200 x 100, in reference pixels;
    // the child grows with it.
    ui.setWindowSize(720, 1280);
    // The bottom edge is 50 * 0.5625 = 28.125 above the window's, so the top is 1280 - 28.125 -
    // 56.25 = 1195.625.
    EXPECT_EQ(eng::screenRect(object("Corner")), (Rect{22.5f, 1195.625f, 112.5f, 56.25f}));
    // Its own 10 pixels, doubled by the parent and scaled by the window: 10 * 2 * 0.5625.
    EXPECT_EQ(eng::screenRect(object("Inside")).w, 11.25f);
    // The bar about its middle (360, 640): 600 x 40 reference pixels.
    EXPECT_EQ(eng::screenRect(object("Bar")), (Rect{191.25f, 628.75f, 337.5f, 22.5f}));
    // Its own width of 100 at scale 0.5625; taking the 600 would give 337.5.
    EXPECT_EQ(eng::screenRect(object("Half")).w, 56.25f);
    // And back.
    ui.setWindowSize(1280, 720);
    // The upright values must not be written into the element, or turning the window back would
    // not restore the first rect.
    EXPECT_EQ(eng::screenRect(object("Corner")), (Rect{20, 660, 100, 50}));
    EXPECT_EQ(eng::screenRect(object("Bar")), (Rect{590, 335, 100, 50}));
}

TEST_F(LayoutTest, DrawOrderIsBySortOrderThenHierarchyAndSkipsInactive) {
    // Top comes first in the scene but has the higher sortOrder, so file order alone would give
    // the wrong result. Hidden has an active child, which must be skipped along with it.
    json scene = json::parse(R"({"objects": [
        {"name": "Top", "components": [{"class": "Canvas", "sortOrder": 5}],
         "children": [{"name": "TopChild"}]},
        {"name": "Bottom", "components": [{"class": "Canvas"}], "children": [
            {"name": "A", "children": [{"name": "A1"}, {"name": "Hidden", "active": false,
                                        "children": [{"name": "HiddenChild"}]}]},
            {"name": "B"}]},
        {"name": "NotUi"}
    ]})");
    ASSERT_TRUE(load(scene));
    std::vector<eng::UiElement> out;
    ui.collectElements(out);
    std::vector<std::string> names;
    for (auto& e : out) names.push_back(e.object->name());
    // Within a canvas a parent comes before its children, and a whole branch before the next
    // sibling, so A1 precedes B.
    EXPECT_EQ(names, (std::vector<std::string>{"Bottom", "A", "A1", "B", "Top", "TopChild"}));
    EXPECT_EQ(out[0].rect, (Rect{0, 0, 1280, 720}));
    // A1 carries no Canvas itself; the answer comes from an ancestor two levels up.
    EXPECT_EQ(eng::canvasOf(object("A1")), object("Bottom").get<eng::Canvas>());
    EXPECT_EQ(eng::canvasOf(object("NotUi")), nullptr);
}

TEST_F(LayoutTest, UnknownShapesAndAlignmentsAreLoadErrors) {
    // element puts a UiRect first, so the Image is component 1 and the Label component 2 in the
    // error paths.
    json scene = canvasScene({element("E", {{{"class", "Image"}, {"shape", "hexagon"}},
                                            {{"class", "Label"}, {"align", "middle"}}})});
    std::vector<std::string> errors;
    EXPECT_FALSE(load(scene, &errors));
    // Both mistakes are reported in one load. The assert also guards the indexing below.
    ASSERT_EQ(errors.size(), 2u);
    // rfind from position 0 returns 0 only when the message starts with this text, so whatever
    // follows the prefix is left open.
    EXPECT_EQ(errors[0].rfind("test.json:/objects/0/children/0/components/1/shape: unknown shape "
                              "'hexagon'",
                              0),
              0u)
        << errors[0];
    EXPECT_EQ(errors[1].rfind("test.json:/objects/0/children/0/components/2/align: unknown align "
                              "'middle' (left, center, right)",
                              0),
              0u)
        << errors[1];
}

}  // namespace
