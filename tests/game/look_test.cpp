// The level as it is drawn: pixel checks on the real scene and art, loose enough for an artist to
// retouch a picture, strict enough to see a character facing the wrong way, a hidden sprite or a
// missing object.
#include <cstring>
#include <functional>

#include "engine/platform/headless/offscreen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "game_harness.hpp"

namespace game::test {
namespace {

// The ink of every outline, eye and mouth (#22223b), give or take edge blending.
bool isInk(std::uint32_t p) {
    int r = p >> 24, g = (p >> 16) & 0xff, b = (p >> 8) & 0xff;
    return r < 60 && g < 60 && b > 40 && b < 90;
}

struct Box {
    int x0, y0, x1, y1;
};

struct Look {
    GameHarness& g;
    eng::OffscreenTarget target{PAPERDOOR_ASSETS};

    void draw() { target.draw(g.engine.world()); }
    // The screen box of a world rectangle (centre, half size) through the main camera.
    Box box(eng::Vec2 centre, eng::Vec2 half) {
        const eng::CameraView& v = target.renderer().lastView();
        eng::Vec2 a = v.worldToPixel(centre - half), b = v.worldToPixel(centre + half);
        return {static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y)),
                static_cast<int>(std::max(a.x, b.x)), static_cast<int>(std::max(a.y, b.y))};
    }
    template <class F>
    int count(Box b, F&& f) {
        int n = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) n += f(target.pixel(x, y)) ? 1 : 0;
        return n;
    }
};

// The face (eyes and mouth) sits on the side the character faces.
int faceSide(Look& look, eng::Vec2 at) {
    // The band of the eyes and mouth, inside the outline.
    Box band = look.box(at + eng::Vec2{0, 0.2f}, {0.38f, 0.25f});
    int mid = (band.x0 + band.x1) / 2;
    int left = look.count({band.x0, band.y0, mid, band.y1}, isInk);
    int right = look.count({mid, band.y0, band.x1, band.y1}, isInk);
    return right > left * 2 ? 1 : left > right * 2 ? -1 : 0;
}

TEST(LevelLook, CharacterFacesTheWayItWalks) {
    GameHarness g;
    g.enterLevel(1);
    g.frames(60);
    Look look{g};
    look.draw();
    eng::Ref player = g.findTag("player");
    ASSERT_TRUE(player.alive());
    EXPECT_EQ(faceSide(look, player->position().xy()), 1);
    g.engine.input().setKey(eng::Key::Left, true);
    g.frames(20);
    g.engine.input().setKey(eng::Key::Left, false);
    g.frames(20);
    look.draw();
    EXPECT_EQ(faceSide(look, player->position().xy()), -1);
}

TEST(LevelLook, PaperDoorAndCharacterAreDrawnAndHiddenOnesAreNot) {
    GameHarness g;
    g.enterLevel(1);
    g.frames(10);
    Look look{g};
    look.draw();
    auto inked = [&](eng::Ref o, eng::Vec2 half) {
        return look.count(look.box(o->position().xy(), half), isInk);
    };
    eng::Ref paper = g.findTag("paper"), door = g.findTag("door"), player = g.findTag("player");
    ASSERT_TRUE(paper.alive() && door.alive() && player.alive());
    // Each draws its ink outline where it stands; the empty sky beside the paper has none.
    EXPECT_GT(inked(paper, {0.4f, 0.5f}), 20);
    EXPECT_GT(inked(door, {0.9f, 1.8f}), 100);
    EXPECT_GT(inked(player, {0.55f, 0.85f}), 40);
    EXPECT_EQ(
        look.count(look.box(paper->position().xy() + eng::Vec2{2.5f, 0}, {0.4f, 0.5f}), isInk), 0);
    paper->get<eng::Sprite>()->setEnabled(false);
    look.draw();
    EXPECT_LT(inked(paper, {0.4f, 0.5f}), 3);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Frames that reuse what was drawn before (the picture of the back layers that stayed put, the
// pixels outside the part that changed) show exactly the pixels of frames drawn from nothing:
// in a level while the character runs, jumps (dust) and the paper bobs, and in the menu while the
// keys move the focus and open the options.
struct Reuse {
    const char* what;
    int level;  // 0: the menu
    std::function<void(eng::Input&, int frame)> play;
    std::size_t minCached;
    int minParts;
};

TEST(LevelLook, FramesThatReuseWhatWasDrawnMatchFullOnes) {
    const Reuse cases[] = {
        {"level 1, running", 1,
         [](eng::Input& in, int frame) {
             in.setKey(eng::Key::Right, frame < 50);
             in.setKey(eng::Key::Left, frame >= 60);
             in.setKey(eng::Key::Space, frame == 20 || frame == 70);
         },
         10, 60},
        {"menu, keys", 0,
         [](eng::Input& in, int frame) {
             if (frame == 10 || frame == 25) in.pushNav(eng::Nav::Down);
             if (frame == 40) in.pushNav(eng::Nav::Confirm);
         },
         10, 20},
    };
    for (const Reuse& c : cases) {
        GameHarness g;
        if (c.level > 0) g.enterLevel(c.level);
        eng::OffscreenTarget reused{PAPERDOOR_ASSETS}, full{PAPERDOOR_ASSETS};
        full.renderer().setLayerCache(false);
        full.renderer().setPartialFrames(false);
        std::size_t cached = 0;
        int parts = 0;
        SDL_Rect area;
        for (int frame = 0; frame < 90; ++frame) {
            c.play(g.engine.input(), frame);
            g.frames(1);
            reused.draw(g.engine.world());
            full.renderer().invalidate();
            full.draw(g.engine.world());
            cached = std::max(cached, reused.renderer().cachedSprites());
            parts += reused.renderer().drewOnly(area);
            SDL_Surface* a = reused.surface();
            SDL_Surface* b = full.surface();
            int differ = 0;
            for (int y = 0; y < a->h; ++y)
                differ += std::memcmp(static_cast<char*>(a->pixels) + y * a->pitch,
                                      static_cast<char*>(b->pixels) + y * b->pitch, a->w * 4) != 0;
            ASSERT_EQ(differ, 0) << c.what << ": rows differ in frame " << frame;
        }
        // The sky, the hills and the floors came from the picture; most frames were drawn
        // only around what moved.
        EXPECT_GE(cached, c.minCached) << c.what;
        EXPECT_GE(parts, c.minParts) << c.what;
    }
}

// A frame is cleared first only where the sky does not cover the picture; where it skips the
// clear, nothing of what the target held before may show. The target is painted magenta before
// some frames while the character runs: under a camera that stands (level 1), one that follows
// (level 20) and the tower's own sky (level 29).
TEST(LevelLook, AFrameThatSkipsItsClearLeavesNothingOfTheLastShowing) {
    for (int level : {1, 20, 29}) {
        GameHarness g;
        g.enterLevel(level);
        eng::OffscreenTarget target{PAPERDOOR_ASSETS};
        target.renderer().setLayerCache(false);
        target.renderer().setPartialFrames(false);
        SDL_Surface* s = target.surface();
        const std::uint32_t magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
        for (int frame = 0; frame < 60; ++frame) {
            g.engine.input().setKey(eng::Key::Right, true);
            g.frames(1);
            if (frame % 10) continue;
            SDL_FillRect(s, nullptr, magenta);
            target.renderer().invalidate();
            target.draw(g.engine.world());
            int left = 0;
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x)
                    left += static_cast<std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] == magenta;
            ASSERT_EQ(left, 0) << "level " << level << ", frame " << frame;
        }
    }
}

}  // namespace
}  // namespace game::test
