// Frames drawn again only where they changed: the target must end up with exactly the pixels of
// a frame drawn from nothing, and the part drawn must hold what changed, then and now.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/platform/headless/offscreen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "fixture.hpp"

using rendertest::engineWith;

namespace {

// 72 pixels per unit, (0, 0) at the centre. A floor, a box under translucent glass, a box beside
// it, one far off the picture and a canvas label.
const char* kScene = R"({"objects":[
    {"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[
        {"class":"Camera","orthographicSize":5,"background":[0,0,1,1]}]},
    {"name":"Floor","position":[0,-3],"components":[{"class":"Sprite","colour":[0,0.6,0,1],"size":[16,1]}]},
    {"name":"Under","position":[-4,0],"components":[{"class":"Sprite","colour":[1,0,0,1],"sortOrder":1}]},
    {"name":"Glass","position":[-4,0],"components":[{"class":"Sprite","shape":"circle","colour":[1,1,1,0.5],"size":[2,2],"sortOrder":2}]},
    {"name":"Mover","position":[3,0],"components":[{"class":"Sprite","shape":"roundedRectangle","colour":[1,1,0,1],"outline":[0,0,0,1]}]},
    {"name":"Far","position":[40,0],"components":[{"class":"Sprite","colour":[1,0,1,1]}]},
    {"name":"Canvas","components":[{"class":"Canvas"}],"children":[
        {"name":"Title","components":[{"class":"UiRect","size":[400,80]},
            {"class":"Label","text":"Level","fontSize":40}]}]}]})";

// Counts the rows that differ anywhere. Both surfaces must have the same size and four bytes per
// pixel; only the visible width is compared, because the bytes that pad a row up to its pitch mean
// nothing.
int differingRows(const SDL_Surface* a, const SDL_Surface* b) {
    int differ = 0;
    for (int y = 0; y < a->h; ++y)
        differ += std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                              static_cast<const char*>(b->pixels) + y * b->pitch, a->w * 4) != 0;
    return differ;
}

// The pixels a unit box at (x, y) covers.
SDL_Rect boxAt(float x, float y) {
    // For example (4, 1) gives x = 640 + 288 - 36 = 892 and y = 360 - 72 - 36 = 252. This holds
    // only while the camera is at the origin.
    return {640 + static_cast<int>(x * 72) - 36, 360 - static_cast<int>(y * 72) - 36, 72, 72};
}

// The overlap equals r only when no part of r sticks out of area.
bool holds(const SDL_Rect& area, const SDL_Rect& r) {
    SDL_Rect both;
    return SDL_IntersectRect(&area, &r, &both) && SDL_RectEquals(&both, &r);
}

// What the renderer must report: a part under a quarter of the picture, a full redraw, a redraw of
// either kind, or no drawing at all.
enum class Expect { Part, Whole, Drawn, Nothing };

struct Change {
    const char* what;
    std::function<void(eng::World&)> apply;
    Expect drawn;
    std::vector<SDL_Rect> inside;  // must lie in the part drawn
};

TEST(PartialFrame, ShowsThePixelsOfAWholeFrameAndDrawsOnlyWhatChanged) {
    auto find = [](eng::World& w, const char* name) { return w.findByName(name); };
    const Change changes[] = {
        {"moved",
         [&](eng::World& w) {
             // The place left behind has to be painted over as well, so the old and the new box
             // must both lie in the part.
             find(w, "Mover")->setPosition(eng::Vec2{4, 1});
         },
         Expect::Part,
         {boxAt(3, 0), boxAt(4, 1)}},
        {"recoloured under translucent glass",
         [&](eng::World& w) {
             // The glass lies above this box, so it has to be blended again over the new colour;
             // blending it onto pixels that already hold the glass would give a different result.
             find(w, "Under")->get<eng::Sprite>()->colour = {0, 1, 1, 1};
         },
         Expect::Part,
         {boxAt(-4, 0)}},
        {"hidden",
         [&](eng::World& w) { find(w, "Mover")->get<eng::Sprite>()->setEnabled(false); },
         Expect::Part,
         {boxAt(3, 0)}},
        {"label changed",
         [&](eng::World& w) { find(w, "Title")->get<eng::Label>()->text = "Level 2"; },
         Expect::Part,
         {}},
        {"stacked the other way round",
         [&](eng::World& w) { find(w, "Under")->get<eng::Sprite>()->sortOrder = 3; },
         Expect::Whole,
         {}},
        {"moved off the picture only",
         [&](eng::World& w) {
             // At 72 pixels per unit the box goes from x = 3520 to 4240, both beyond the
             // 1280-pixel picture, so no pixel can change.
             find(w, "Far")->setPosition(eng::Vec2{50, 0});
         },
         Expect::Nothing,
         {}},
        {"camera moved",
         [&](eng::World& w) {
             find(w, "Cam")->setPosition(eng::Vec2{0.5f, 0});
         },
         Expect::Drawn,
         {}},
    };
    for (const Change& c : changes) {
        auto engine = engineWith(kScene);
        eng::OffscreenTarget reused(PAPERDOOR_ASSETS), whole(PAPERDOOR_ASSETS);
        // With both turned off the reference is drawn in full, so a mistake in reuse can't appear
        // in both pictures.
        whole.renderer().setPartialFrames(false);
        whole.renderer().setLayerCache(false);
        // The scene has to be on the target before the change, or there would be no earlier frame
        // to draw a part over.
        for (int frame = 0; frame < 2; ++frame) reused.draw(engine->world());
        c.apply(engine->world());
        reused.draw(engine->world());
        whole.draw(engine->world());
        EXPECT_EQ(differingRows(reused.surface(), whole.surface()), 0) << c.what;
        SDL_Rect area;
        // area is read below only for changes expected as Part: they alone list boxes in inside.
        bool part = reused.renderer().drewOnly(area);
        switch (c.drawn) {
            case Expect::Part:
                EXPECT_TRUE(part) << c.what;
                // The boxes of the move span 144 x 144 = 20736 pixels, far below this limit of
                // 230400.
                EXPECT_LT(area.w * area.h, 1280 * 720 / 4) << c.what;
                break;
            case Expect::Whole:
                EXPECT_TRUE(reused.renderer().drewLastFrame()) << c.what;
                EXPECT_FALSE(part) << c.what;
                break;
            case Expect::Drawn: EXPECT_TRUE(reused.renderer().drewLastFrame()) << c.what; break;
            case Expect::Nothing: EXPECT_FALSE(reused.renderer().drewLastFrame()) << c.what; break;
        }
        for (const SDL_Rect& r : c.inside)
            EXPECT_TRUE(holds(area, r))
                << c.what << ": " << r.x << "," << r.y << " outside " << area.x << "," << area.y
                << " " << area.w << "x" << area.h;
    }
}

TEST(PartialFrame, AWholeFrameIsDrawnNowAndThenAndAfterTheTargetIsInvalidated) {
    auto engine = engineWith(kScene);
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    eng::GameObject& mover = *engine->world().findByName("Mover");
    target.draw(engine->world());
    int parts = 0, wholes = 0;
    SDL_Rect area;
    for (int frame = 1; frame <= 120; ++frame) {
        // The box jumps between x = 1 and x = 0, so every frame has a small change to draw.
        mover.setPosition(eng::Vec2{static_cast<float>(frame % 2), 0});
        target.draw(engine->world());
        bool part = target.renderer().drewOnly(area);
        parts += part;
        // A frame that drew nothing counts as neither a part nor a whole.
        wholes += !part && target.renderer().drewLastFrame();
    }
    EXPECT_GT(parts, 100);
    EXPECT_GE(wholes, 1);  // the safety net
    // The small move that follows would normally need only a part; after invalidate() the earlier
    // pixels no longer count and everything is drawn.
    target.renderer().invalidate();
    mover.setPosition(eng::Vec2{2, 0});
    target.draw(engine->world());
    EXPECT_TRUE(target.renderer().drewLastFrame());
    EXPECT_FALSE(target.renderer().drewOnly(area));
}

}  // namespace
