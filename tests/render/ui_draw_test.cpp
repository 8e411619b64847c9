/*
 * Draws small JSON scenes off screen and reads pixels back to check where and how UI objects
 * appear. The objects under test are wrapped in a canvas next to a camera with a blue background,
 * loaded into an engine, and its world is drawn to an offscreen target. Pixel coordinates start at
 * the window's top left with y downwards, while an anchor and pivot of 0,0 put a control in the
 * bottom-left corner. Some tests also read the renderer's rasterization counters to see what work
 * a draw caused.
 */
#include <gtest/gtest.h>

#include "engine/platform/headless/offscreen.hpp"
#include "engine/ui/ui_system.hpp"
#include "fixture.hpp"

using rendertest::engineWith;
using rendertest::rgba;

namespace {

// The blue background has no red in it, which countBright relies on. Its 16:9 aspect fills a 1280
// x 720 window without bars.
const char* kCamera = R"({"name":"Cam","tag":"MainCamera","components":[
    {"class":"Camera","aspect":1.7777778,"background":[0,0,1,1]}]})";

// The children are pasted in as text, so they must be valid JSON objects, separated by commas if
// there are several.
std::string ui(const std::string& children) {
    return std::string(R"({"objects":[)") + kCamera +
           R"(,{"name":"Canvas","components":[{"class":"Canvas"}],"children":[)" + children +
           "]}]}";
}

// In a 1280 x 720 window this covers x 0..200 and y 620..720. The Button makes it a control that
// can be pressed.
const char* kPanel = R"({"name":"Panel","components":[
    {"class":"UiRect","anchor":[0,0],"pivot":[0,0],"size":[200,100]},
    {"class":"Image","colour":[0,1,0,1]},{"class":"Button"}]})";

// The right and bottom bounds are exclusive, so neighbouring boxes don't count a pixel twice.
// Faint edge pixels of smoothed text fall under the threshold and are left out.
int countBright(const eng::OffscreenTarget& t, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((t.pixel(x, y) >> 24) > 200) ++n;  // red channel: white text on blue
    return n;
}

TEST(UiDraw, ImageFillsItsRectangle) {
    auto engine = engineWith(ui(kPanel));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    // Two samples lie five pixels inside opposite corners of the panel and two lie five pixels
    // beyond its right and top edges, so none depends on how an edge is smoothed.
    EXPECT_EQ(target.pixel(5, 715), rgba(0, 255, 0));
    EXPECT_EQ(target.pixel(195, 625), rgba(0, 255, 0));
    EXPECT_EQ(target.pixel(205, 715), rgba(0, 0, 255));
    EXPECT_EQ(target.pixel(5, 615), rgba(0, 0, 255));
}

TEST(UiDraw, TheCanvasCoversTheWholeWindowOverTheBars) {
    auto engine = engineWith(ui(kPanel));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS, 960, 720);
    target.draw(engine->world());
    // The picture is 960 x 540 from y = 90, but the controls keep to the window's edges: scale
    // 0.75, so the panel is 150 x 75 in the window's bottom-left corner, over the lower bar.
    EXPECT_EQ(target.pixel(5, 715), rgba(0, 255, 0));
    // The panel's top is at 720 - 75 = 645 and the lower bar starts at 90 + 540 = 630. So y = 650
    // is on the panel, while y = 640 below is above it but still on the black bar.
    EXPECT_EQ(target.pixel(145, 650), rgba(0, 255, 0));
    EXPECT_EQ(target.pixel(5, 640), rgba(0, 0, 0));
    EXPECT_EQ(target.pixel(155, 700), rgba(0, 0, 0));
}

// A rounded key has a darker lip along its bottom; a rounded panel (no control) is one colour
// down to its edge, with no empty strip along its bottom.
TEST(UiDraw, OnlyARoundedControlHasALip) {
    auto shape = [](const char* name, bool control) {
        return std::string(R"({"name":")") + name + R"(","components":[
            {"class":"UiRect","anchor":[0,0],"pivot":[0,0],"size":[300,200]},
            {"class":"Image","colour":[0,0.8,0,1],"shape":"rounded","cornerRadius":16})" +
               (control ? R"(,{"class":"Button"})" : "") + "]}";
    };
    for (bool control : {false, true}) {
        auto engine = engineWith(ui(shape(control ? "Key" : "Panel", control)));
        eng::OffscreenTarget target(PAPERDOOR_ASSETS);
        target.draw(engine->world());
        // The shape covers x 0..300 and y 520..720. The first sample is its centre, the second 15
        // pixels above its bottom edge; x = 150 keeps both clear of the rounded corners.
        const std::uint32_t middle = target.pixel(150, 620), low = target.pixel(150, 705);
        if (control)
            EXPECT_NE(low, middle) << "a key's lip";
        else
            EXPECT_EQ(low, middle) << "a panel's bottom";
    }
}

TEST(UiDraw, PressedControlLooksPressed) {
    auto engine = engineWith(ui(kPanel));
    eng::UiSystem uiSystem(*engine);
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    // The 1 identifies the pointer, and the release below must name the same one.
    ASSERT_TRUE(uiSystem.pressObject(engine->world().findByName("Panel"), 1));
    // The press is followed by a frame before drawing, as is the release below, so the engine can
    // update the control's look.
    engine->frame(1.0f / 60);
    target.draw(engine->world());
    std::uint32_t pressed = target.pixel(100, 670);
    // The shift leaves the green channel, 255 when the panel is at rest. Pressed, it must be
    // visibly darker but not black, and one frame after the release it must be exactly full again.
    EXPECT_LT(pressed >> 16 & 0xff, 240u);
    EXPECT_GT(pressed >> 16 & 0xff, 100u);
    uiSystem.releasePointer(1);
    engine->frame(1.0f / 60);
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(100, 670), rgba(0, 255, 0));
}

TEST(UiDraw, LabelDrawsInsideItsRectangleAndIsRasterizedOnce) {
    auto engine = engineWith(ui(R"({"name":"Title","components":[
        {"class":"UiRect","size":[400,100]},{"class":"Label","text":"Hello","fontSize":48}]})"));
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    // Without an anchor or position the rectangle is centred: 400 x 100 around (640, 360) is x
    // 440..840, y 310..410.
    EXPECT_GT(countBright(target, 440, 310, 840, 410), 300);
    EXPECT_EQ(countBright(target, 0, 0, 1280, 300), 0);
    // The counter is read after the first draw, so the second draw must reuse the finished text
    // instead of rasterizing it again.
    auto before = target.renderer().text().rasterized();
    target.draw(engine->world());
    EXPECT_EQ(target.renderer().text().rasterized(), before);
}

TEST(UiDraw, LabelAlignsToTheRectangle) {
    struct Case {
        const char* align;
        const char* vertical;
        int x0, y0, x1, y1;  // where the text must be, window pixels
    };
    // The rectangle is 600 x 200 centred: x 340..940, y 260..460.
    const Case cases[] = {
        {"left", "top", 340, 260, 540, 330},
        {"right", "bottom", 740, 390, 940, 460},
        {"center", "middle", 540, 325, 740, 395},
    };
    for (const Case& c : cases) {
        auto engine = engineWith(ui(std::string(R"({"name":"T","components":[
            {"class":"UiRect","size":[600,200]},{"class":"Label","text":"Mm","fontSize":48,"align":")") +
                                    c.align + R"(","verticalAlign":")" + c.vertical + R"("}]})"));
        eng::OffscreenTarget target(PAPERDOOR_ASSETS);
        target.draw(engine->world());
        int inside = countBright(target, c.x0, c.y0, c.x1, c.y1);
        EXPECT_GT(inside, 200) << c.align << " " << c.vertical;
        // If the whole window holds no more bright pixels than the expected box, no part of the
        // text lies outside it.
        EXPECT_EQ(countBright(target, 0, 0, 1280, 720), inside) << c.align << " " << c.vertical;
    }
}

// What lies wholly off the window (a panel waiting to slide in) is never rasterized; what
// reaches into it, even only by the overflow of a label's text, is drawn as ever.
TEST(UiDraw, OnlyWhatReachesTheWindowIsRasterized) {
    struct Case {
        const char* what;
        const char* object;
        std::uint64_t art, text;  // rasterized
        // When not 0, more than this many must be found; 0 means none at all.
        int bright;               // white pixels at the window's right edge, x 1180..1280
    };
    // With anchor and pivot on the right, position 420 puts the panel at x 1300..1700, past the
    // edge at 1280; 399 puts it at 1279..1679, one column inside. The narrow label spans
    // 1290..1310, so only its overflowing text can reach the window.
    const Case cases[] = {
        {"a panel and its label off the right edge",
         R"({"name":"P","position":[420,0],"components":[
             {"class":"UiRect","anchor":[1,0.5],"pivot":[1,0.5],"size":[400,300]},
             {"class":"Image","colour":[1,1,1,1],"shape":"rounded","cornerRadius":16},
             {"class":"Label","text":"Back","fontSize":48}]})",
         0, 0, 0},
        {"a panel one pixel in",
         R"({"name":"P","position":[399,0],"components":[
             {"class":"UiRect","anchor":[1,0.5],"pivot":[1,0.5],"size":[400,300]},
             {"class":"Image","colour":[1,1,1,1],"shape":"rounded","cornerRadius":16}]})",
         1, 0, 0},
        {"a narrow label off the edge whose text overflows into the window",
         R"({"name":"L","position":[10,0],"components":[
             {"class":"UiRect","anchor":[1,0.5],"pivot":[0,0.5],"size":[20,100]},
             {"class":"Label","text":"Overflowing words","fontSize":48}]})",
         0, 1, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto engine = engineWith(ui(c.object));
        // Each case gets its own target, so the counts below start from nothing and can be
        // compared exactly.
        eng::OffscreenTarget target(PAPERDOOR_ASSETS);
        target.draw(engine->world());
        EXPECT_EQ(target.renderer().art().rasterised(), c.art);
        EXPECT_EQ(target.renderer().text().rasterized(), c.text);
        // The check for no bright pixels stops before column 1279, because the panel that is one
        // pixel in may show there.
        if (c.bright)
            EXPECT_GT(countBright(target, 1180, 0, 1280, 720), c.bright);
        else
            EXPECT_EQ(countBright(target, 1180, 0, 1279, 720), 0);
    }
}

}  // namespace
