#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "engine/platform/headless/offscreen.hpp"
#include "engine/render/art_cache.hpp"
#include "engine/render/sprite.hpp"
#include "fixture.hpp"

using rendertest::engineWith;
using rendertest::rgba;

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// 0xRRGGBBAA of a pixel of an ABGR8888 surface.
std::uint32_t at(const SDL_Surface* s, int x, int y) {
    Uint32 p =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
    return (Uint32{r} << 24) | (Uint32{g} << 16) | (Uint32{b} << 8) | a;
}

int inkedPixels(const SDL_Surface* s) {
    int n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) n += (at(s, x, y) & 0xff) > 0;
    return n;
}

// Every picture the game ships draws through the library's own SVG path, and uses only what that
// rasteriser draws: an element it skips would silently leave a hole in the picture.
TEST(ShippedArt, EverySvgDraws) {
    fs::path art = fs::path(PAPERDOOR_ASSETS);  // art/ and the app icon
    ASSERT_TRUE(fs::is_directory(art)) << art;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(art)) {
        if (entry.path().extension() != ".svg") continue;
        ++files;
        std::string name = fs::relative(entry.path(), art).string();
        std::string text = readFile(entry.path());
        for (const char* unsupported :
             {"<text", "<filter", "<use", "<style", "<image", "<mask", "<clipPath"})
            EXPECT_EQ(text.find(unsupported), std::string::npos) << name << " uses " << unsupported;
        EXPECT_NE(text.find("viewBox"), std::string::npos) << name << " has no view box";
        // The rasteriser reads a gradient's plain numbers as pixels, not as fractions of the shape.
        static const std::regex plainGradientNumber(
            R"(<(linear|radial)Gradient[^>]*\b(x1|y1|x2|y2|cx|cy|r|fx|fy)="-?[0-9.]+")");
        EXPECT_FALSE(std::regex_search(text, plainGradientNumber))
            << name << ": gradient positions need a % sign";
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        SDL_Surface* plain = IMG_LoadSizedSVG_RW(rw, 64, 64);
        SDL_RWclose(rw);
        ASSERT_NE(plain, nullptr) << name << ": " << IMG_GetError();
        SDL_Surface* s = SDL_ConvertSurfaceFormat(plain, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(plain);
        ASSERT_NE(s, nullptr);
        EXPECT_GT(inkedPixels(s), s->w * s->h / 50) << name << " draws (almost) nothing";
        SDL_FreeSurface(s);
    }
    EXPECT_GT(files, 0);
}

TEST(RasteriseSvg, StretchesTheViewBoxOverTheAskedSize) {
    std::string text = readFile(fs::path(PAPERDOOR_TEST_DATA) / "render/art/quarters.svg");
    SDL_Surface* s = eng::rasteriseSvg(text, 60, 90);  // 100 x 50 drawn tall and narrow
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 60);
    EXPECT_EQ(s->h, 90);
    EXPECT_EQ(at(s, 5, 5), rgba(0, 0, 255));  // the band: 10 of 50 units, 18 pixels
    EXPECT_EQ(at(s, 5, 30), rgba(255, 0, 0));
    EXPECT_EQ(at(s, 55, 80), rgba(0, 255, 0));
    EXPECT_EQ(at(s, 55, 10), rgba(0, 0, 255));
    SDL_FreeSurface(s);
    EXPECT_EQ(eng::rasteriseSvg("no svg here", 10, 10), nullptr);
    EXPECT_EQ(eng::rasteriseSvg(text, 0, 10), nullptr);
}

TEST(RasteriseSvg, EdgesAreSmooth) {
    const char* disc =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><circle cx="5" cy="5" r="4.3" fill="#fff"/></svg>)";
    SDL_Surface* s = eng::rasteriseSvg(disc, 64, 64);
    ASSERT_NE(s, nullptr);
    int partial = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint32_t a = at(s, x, y) & 0xff;
            partial += a > 0 && a < 255;
        }
    EXPECT_GT(partial, 60);  // the rim is covered in part, pixel by pixel
    SDL_FreeSurface(s);
}

// A big picture is drawn in bands of rows on several threads: each band the same rows of the
// same drawing. The rasteriser steps along each edge from where it starts, so an edge may land a
// little differently (far under a pixel); nothing else changes, and no seam shows between bands.
TEST(RasteriseSvg, InBandsItIsThePictureDrawnWhole) {
    struct Case {
        std::string name, svg;
        int w, h;
    };
    std::vector<Case> cases = {
        {"a view box away from the origin, with commas, in single quotes",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox='-40,25, 100,50'>)"
         R"(<rect x="-40" y="25" width="50" height="50" fill="#f00"/>)"
         R"(<circle cx="30" cy="50" r="22" fill="#0f0"/></svg>)",
         633, 411},
        {"a panel with an ink outline",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 720"><rect x="1.25" )"
         R"(y="1.25" width="397.5" height="717.5" rx="22.75" fill="#14213d" stroke="#22223b" )"
         R"(stroke-width="2.5"/></svg>)",
         400, 720},
    };
    // The backdrops, at a window's size.
    for (const char* name : {"day", "night", "ending", "the_end", "tower_sky", "meadow", "sky_day",
                             "sky_night", "sky_ending", "sky_the_end"}) {
        fs::path file = fs::path(PAPERDOOR_ASSETS) / "art/scenery" / (std::string(name) + ".svg");
        ASSERT_TRUE(fs::exists(file)) << file;
        cases.push_back({name, readFile(file), 1320, 750});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bands = 16;
        SDL_Surface* whole = eng::rasteriseSvg(c.svg, c.w, c.h, 1);
        SDL_Surface* banded = eng::rasteriseSvg(c.svg, c.w, c.h, bands);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(banded, nullptr);
        ASSERT_EQ(banded->w, c.w);
        ASSERT_EQ(banded->h, c.h);
        long total = 0;
        int most = 0, seamRow = 0;
        for (int y = 0; y < c.h; ++y) {
            int row = 0;
            for (int x = 0; x < c.w; ++x) {
                // Compared as seen: a colour under no coverage is no colour.
                std::uint32_t a = at(whole, x, y), b = at(banded, x, y);
                int alphaA = static_cast<int>(a & 0xff), alphaB = static_cast<int>(b & 0xff);
                int diff = std::abs(alphaA - alphaB);
                for (int shift = 8; shift < 32; shift += 8)
                    diff = std::max(diff, std::abs(static_cast<int>(a >> shift & 0xff) * alphaA -
                                                   static_cast<int>(b >> shift & 0xff) * alphaB) /
                                              255);
                total += diff;
                most = std::max(most, diff);
                row += diff > 2;
            }
            for (int k = 1; k < bands; ++k)
                if (y == c.h * k / bands || y + 1 == c.h * k / bands)
                    seamRow = std::max(seamRow, row);
        }
        EXPECT_LE(most, 16);
        EXPECT_LE(static_cast<double>(total) / (c.w * c.h), 0.01);
        EXPECT_LE(seamRow, c.w / 100);
        SDL_FreeSurface(whole);
        SDL_FreeSurface(banded);
    }
}

class ArtCacheTest : public testing::Test {
protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr);
    }
    void TearDown() override {
        cache.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    eng::ArtCache& make() {
        cache = std::make_unique<eng::ArtCache>(sdl, PAPERDOOR_TEST_DATA "/render");
        return *cache;
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::ArtCache> cache;
};

TEST_F(ArtCacheTest, RasterisesOncePerSizeAndMirroring) {
    eng::ArtCache& art = make();
    eng::ArtImage a = art.get("art/quarters.svg", 40, 20);
    ASSERT_NE(a.texture, nullptr);
    EXPECT_EQ(a.w, 40);
    EXPECT_TRUE(a.opaque);
    EXPECT_EQ(art.get("art/quarters.svg", 40, 20).texture, a.texture);
    EXPECT_EQ(art.rasterised(), 1u);
    EXPECT_NE(art.get("art/quarters.svg", 41, 20).texture, a.texture);
    EXPECT_NE(art.get("art/quarters.svg", 40, 20, true).texture, a.texture);
    EXPECT_EQ(art.rasterised(), 3u);
    // Unused sizes go after a while; the one still drawn stays.
    for (int frame = 0; frame < 1300; ++frame) {
        art.get("art/quarters.svg", 40, 20);
        art.endFrame();
    }
    EXPECT_EQ(art.size(), 1u);
    EXPECT_EQ(art.rasterised(), 3u);
}

TEST_F(ArtCacheTest, HeldPicturesStayUnusedUntilReleased) {
    // What went into a kept picture (the renderer's back layers) stays rasterised unused.
    eng::ArtCache& art = make();
    art.beginHold();
    art.get("art/quarters.svg", 40, 20);
    art.endHold();
    art.get("art/quarters.svg", 30, 20);
    for (int frame = 0; frame < 1300; ++frame) art.endFrame();
    EXPECT_EQ(art.size(), 1u);
    art.get("art/quarters.svg", 40, 20);
    EXPECT_EQ(art.rasterised(), 2u);
    art.releaseHeld();
    for (int frame = 0; frame < 1300; ++frame) art.endFrame();
    EXPECT_EQ(art.size(), 0u);
}

// A picture big enough to come in bands lands whole in its texture, in the target's pixel order
// whichever order that is.
TEST_F(ArtCacheTest, ABigPictureLandsWholeInItsTexture) {
    for (Uint32 opaqueFormat : {Uint32{SDL_PIXELFORMAT_ARGB8888}, Uint32{SDL_PIXELFORMAT_RGB888},
                                Uint32{SDL_PIXELFORMAT_ABGR8888}}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(opaqueFormat));
        SDL_Surface* big =
            SDL_CreateRGBSurfaceWithFormat(0, 800, 400, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(big);
        ASSERT_NE(r, nullptr);
        {
            eng::ArtCache art(r, PAPERDOOR_TEST_DATA "/render");
            art.setOpaqueFormat(opaqueFormat);
            eng::ArtImage img = art.get("art/quarters.svg", 800, 400);
            ASSERT_NE(img.texture, nullptr);
            EXPECT_TRUE(img.opaque);
            EXPECT_EQ(img.h, 400);
            SDL_RenderCopy(r, img.texture, nullptr, nullptr);
            SDL_RenderPresent(r);
            // The blue band is the top 80 rows (several bands), then red left, green right.
            EXPECT_EQ(at(big, 10, 5), rgba(0, 0, 255));
            EXPECT_EQ(at(big, 790, 75), rgba(0, 0, 255));
            EXPECT_EQ(at(big, 10, 85), rgba(255, 0, 0));
            EXPECT_EQ(at(big, 399, 399), rgba(255, 0, 0));
            EXPECT_EQ(at(big, 401, 200), rgba(0, 255, 0));
            EXPECT_EQ(at(big, 790, 399), rgba(0, 255, 0));
        }
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(big);
    }
}

// A big drawing asked for while drafts are on comes at half size, stretched over the size asked
// and the same picture there; small ones are drawn as ever. Drafts off, it is drawn sharp again.
TEST_F(ArtCacheTest, DraftsAreHalfSizeUntilTurnedOffThenDrawnSharp) {
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, 800, 400, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(big);
    ASSERT_NE(r, nullptr);
    {
        eng::ArtCache art(r, PAPERDOOR_TEST_DATA "/render");
        auto textureSize = [](const eng::ArtImage& img) {
            int w = 0, h = 0;
            SDL_QueryTexture(img.texture, nullptr, nullptr, &w, &h);
            return std::pair{w, h};
        };
        art.setDraftAbove(100 * 100);
        eng::ArtImage draft = art.get("art/quarters.svg", 800, 400);
        eng::ArtImage small = art.get("art/quarters.svg", 99, 101);
        ASSERT_NE(draft.texture, nullptr);
        EXPECT_EQ(textureSize(draft), std::pair(400, 200));
        EXPECT_EQ(draft.w, 800);  // the size it is drawn at
        EXPECT_EQ(draft.h, 400);
        EXPECT_EQ(textureSize(small), std::pair(99, 101));
        EXPECT_EQ(art.get("art/quarters.svg", 800, 400).texture, draft.texture);
        SDL_RenderCopy(r, draft.texture, nullptr, nullptr);
        SDL_RenderPresent(r);
        EXPECT_EQ(at(big, 10, 5), rgba(0, 0, 255));
        EXPECT_EQ(at(big, 10, 120), rgba(255, 0, 0));
        EXPECT_EQ(at(big, 790, 390), rgba(0, 255, 0));
        EXPECT_EQ(art.rasterised(), 2u);

        art.setDraftAbove(0);
        eng::ArtImage sharp = art.get("art/quarters.svg", 800, 400);
        EXPECT_EQ(textureSize(sharp), std::pair(800, 400));
        EXPECT_EQ(art.get("art/quarters.svg", 99, 101).texture, small.texture);  // kept
        EXPECT_EQ(art.rasterised(), 3u);
        EXPECT_EQ(art.size(), 2u);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(big);
}

TEST_F(ArtCacheTest, LargeTranslucentPicturesSayWhichTilesAreClearSolidOrMixed) {
    eng::ArtCache& art = make();
    eng::ArtImage banded = art.get("art/banded.svg", 256, 256);  // 4 x 4 tiles of 64
    ASSERT_NE(banded.tiles, nullptr);
    ASSERT_EQ(banded.tiles->cols, 4);
    ASSERT_EQ(banded.tiles->rows, 4);
    const eng::ArtTiles::Kind rows[4] = {eng::ArtTiles::Clear, eng::ArtTiles::Clear,
                                         eng::ArtTiles::Mixed, eng::ArtTiles::Solid};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(banded.tiles->at(c, r), rows[r]) << c << "," << r;
    // Drawn in bands of rows, the same: 16 x 16 tiles, four rows of tiles to a quarter.
    eng::ArtImage big = art.get("art/banded.svg", 1024, 1024);
    ASSERT_NE(big.tiles, nullptr);
    ASSERT_EQ(big.tiles->rows, 16);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; c += 5)
            EXPECT_EQ(big.tiles->at(c, r), rows[r / 4]) << c << "," << r;
    // Nothing to gain: solid all over, or a single tile.
    EXPECT_EQ(art.get("art/quarters.svg", 256, 256).tiles, nullptr);
    EXPECT_EQ(art.get("art/banded.svg", 64, 64).tiles, nullptr);
}

TEST_F(ArtCacheTest, AnOpaquePictureOfOneColourARowKeepsItsRunsOfRows) {
    eng::ArtCache& art = make();
    eng::ArtImage sky = art.get("art/gradient.svg", 30, 400);
    ASSERT_NE(sky.rows, nullptr);
    std::string text = readFile(fs::path(PAPERDOOR_TEST_DATA) / "render/art/gradient.svg");
    SDL_Surface* drawn = eng::rasteriseSvg(text, 30, 400);
    ASSERT_NE(drawn, nullptr);
    // The runs follow one another from the top row to the bottom one, each the picture's colour.
    int y = 0;
    for (const eng::ArtRows::Run& run : sky.rows->runs) {
        ASSERT_EQ(run.y0, y);
        ASSERT_GT(run.y1, run.y0);
        for (int r = run.y0; r < run.y1; r += std::max(1, (run.y1 - run.y0) / 3))
            EXPECT_EQ(at(drawn, 17, r), rgba(run.r, run.g, run.b)) << r;
        y = run.y1;
    }
    EXPECT_EQ(y, 400);
    EXPECT_GT(sky.rows->runs.size(), 10u);  // a gradient, not a few bands
    SDL_FreeSurface(drawn);
    // Runs a few rows tall (the same sky squeezed), colours that change along a row, or
    // see-through pixels: copied as ever.
    EXPECT_EQ(art.get("art/gradient.svg", 30, 40).rows, nullptr);
    EXPECT_EQ(art.get("art/quarters.svg", 40, 20).rows, nullptr);
    EXPECT_EQ(art.get("art/banded.svg", 64, 64).rows, nullptr);
}

TEST_F(ArtCacheTest, TurnedPicturesSitInTheSmallestPictureThatHoldsThem) {
    eng::ArtCache& art = make();
    // Sides swapped at a right angle, a pixel to spare all round; longer sides turned between.
    struct Case {
        float degrees;
        int w, h;
    } cases[] = {{90, 22, 42}, {-90, 22, 42}, {180, 42, 22}, {30, 47, 40}};
    for (const Case& k : cases) {
        eng::ArtImage img = art.turned("art/quarters.svg", 40, 20, false, k.degrees);
        ASSERT_NE(img.texture, nullptr) << k.degrees;
        EXPECT_EQ(img.w, k.w) << k.degrees;
        EXPECT_EQ(img.h, k.h) << k.degrees;
        EXPECT_FALSE(img.opaque) << k.degrees;  // its spare pixels are clear
    }
    EXPECT_EQ(art.turned("art/quarters.svg", 40, 20, false, 90.0f).texture,
              art.turned("art/quarters.svg", 40, 20, false, 90.0f).texture);
    EXPECT_NE(art.turned("art/quarters.svg", 40, 20, true, 90.0f).texture,
              art.turned("art/quarters.svg", 40, 20, false, 90.0f).texture);
}

TEST_F(ArtCacheTest, UnreadableOrBlankPicturesDrawNothing) {
    eng::ArtCache& art = make();
    EXPECT_EQ(art.get("art/missing.svg", 10, 10).texture, nullptr);
    EXPECT_EQ(art.get("art/quarters.svg", 0, 10).texture, nullptr);
    eng::ArtImage blank = art.get("art/blank.svg", 10, 10);
    EXPECT_FALSE(blank.opaque);
}

const char* kArtScene =
    R"({"objects":[{"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[
    {"class":"Camera","orthographicSize":5,"background":[0,0,0,1]}]}, OBJECTS]})";

std::string artScene(const std::string& objects) {
    std::string s = kArtScene;
    return s.replace(s.find("OBJECTS"), 7, objects);
}

// A throwaway assets folder holding one test picture under art/.
fs::path assetsWith(const char* folder, const char* picture) {
    fs::path assets = fs::path(testing::TempDir()) / folder;
    fs::create_directories(assets / "art");
    fs::copy_file(fs::path(PAPERDOOR_TEST_DATA) / "render/art" / picture, assets / "art" / picture,
                  fs::copy_options::overwrite_existing);
    return assets;
}

// 72 pixels per unit, (0, 0) at the centre of 1280 x 720.
TEST(ArtSprite, PictureCoversTheSpriteAndFollowsItsMirroring) {
    fs::path assets = assetsWith("art-sprite-assets", "quarters.svg");
    auto engine = engineWith(
        artScene(
            R"({"name":"Pic","components":[{"class":"Sprite","image":"quarters.svg","size":[4,2]}]},
        {"name":"Turned","position":[0,3],"scale":[-1,1],"components":[{"class":"Sprite","image":"quarters.svg","size":[4,2]}]})"),
        nullptr, assets.string());
    eng::OffscreenTarget target(assets.string());
    target.draw(engine->world());
    EXPECT_EQ(target.pixel(640 - 100, 360 + 30), rgba(255, 0, 0));
    EXPECT_EQ(target.pixel(640 + 100, 360 + 30), rgba(0, 255, 0));
    EXPECT_EQ(target.pixel(640 + 100, 360 - 68), rgba(0, 0, 255));
    EXPECT_EQ(target.pixel(640 + 160, 360), rgba(0, 0, 0));  // 4 units = 288 pixels wide
    // Mirrored on x: green on the left.
    EXPECT_EQ(target.pixel(640 - 100, 360 - 216 + 30), rgba(0, 255, 0));
    EXPECT_EQ(target.pixel(640 + 100, 360 - 216 + 30), rgba(255, 0, 0));
    auto before = target.renderer().art().rasterised();
    target.draw(engine->world());
    EXPECT_EQ(target.renderer().art().rasterised(), before);  // cached, not redrawn
}

TEST(ArtSprite, LargeTranslucentPictureShowsWhatIsBehindItsClearPartsTintedOrNot) {
    // Drawn tile by tile: the clear ones skipped, the solid ones copied, the rest blended.
    fs::path assets = assetsWith("art-banded-assets", "banded.svg");
    auto engine = engineWith(
        artScene(
            R"({"name":"Behind","position":[0,1],"components":[{"class":"Sprite","colour":[1,1,1,1],"size":[6,2]}]},
        {"name":"Pic","components":[{"class":"Sprite","image":"banded.svg","size":[4,4],"sortOrder":1}]})"),
        nullptr, assets.string());
    eng::OffscreenTarget target(assets.string());
    // 288 x 288 pixels from (496, 216): clear to y 360, the green band to 432, red below.
    const int x = 640;
    for (float alpha : {1.0f, 0.5f}) {
        engine->world().findByName("Pic")->get<eng::Sprite>()->colour = {1, 1, 1, alpha};
        target.draw(engine->world());
        EXPECT_EQ(target.pixel(x, 230), rgba(255, 255, 255)) << alpha;  // the white box behind
        EXPECT_EQ(target.pixel(x, 350), rgba(255, 255, 255)) << alpha;
        std::uint32_t band = target.pixel(x, 400), red = target.pixel(x, 480);
        int bandRed = static_cast<int>(band >> 24), redRed = static_cast<int>(red >> 24);
        EXPECT_NEAR(bandRed, 0, 2) << alpha;  // green over black
        EXPECT_NEAR(static_cast<int>((band >> 16) & 0xff), alpha == 1 ? 128 : 64, 2) << alpha;
        EXPECT_NEAR(redRed, alpha == 1 ? 255 : 128, 2) << alpha;
        EXPECT_EQ(red & 0x00ffff00, 0u) << alpha;
    }
}

TEST(ArtSprite, APictureLargerThanTheTargetKeepsOneRasterAsTheCameraMoves) {
    // About 20 x 12 units = 1441 x 865 pixels on 1280 x 720: its rounded edges would make it one
    // pixel wider or taller now and then as the camera glides.
    fs::path assets = assetsWith("art-backdrop-assets", "quarters.svg");
    auto engine = engineWith(
        artScene(
            R"({"name":"Backdrop","components":[{"class":"Sprite","image":"quarters.svg","size":[20.01,12.01]}]})"),
        nullptr, assets.string());
    eng::OffscreenTarget target(assets.string());
    eng::GameObject& cam = *engine->world().findByName("Cam");
    for (int step = 0; step < 20; ++step) {
        cam.setPosition(
            eng::Vec3{0.0031f * static_cast<float>(step), 0.0027f * static_cast<float>(step), -10});
        target.draw(engine->world());
    }
    EXPECT_EQ(target.renderer().art().rasterised(), 1u);
    EXPECT_EQ(target.pixel(640 - 100, 360 + 30), rgba(255, 0, 0));  // still drawn where it is
}

TEST(ArtSprite, TiledPictureRepeatsInWholeCopies) {
    fs::path assets = assetsWith("art-tile-assets", "quarters.svg");
    auto engine = engineWith(
        artScene(
            R"({"name":"Strip","components":[{"class":"Sprite","image":"quarters.svg","size":[8,1],"tile":2}]})"),
        nullptr, assets.string());
    eng::OffscreenTarget target(assets.string());
    target.draw(engine->world());
    // Four copies 144 pixels wide from x = 352: red then green in each.
    for (int copy = 0; copy < 4; ++copy) {
        EXPECT_EQ(target.pixel(352 + 144 * copy + 30, 370), rgba(255, 0, 0)) << copy;
        EXPECT_EQ(target.pixel(352 + 144 * copy + 110, 370), rgba(0, 255, 0)) << copy;
    }
}

// Pixels part way between the black background and the picture's colours, across its lower
// edge below the centre of 1280 x 720: a smooth edge has some, a stair-stepped one none.
int softEdgePixels(eng::OffscreenTarget& target) {
    int between = 0;
    for (int x = 600; x < 680; x += 8)
        for (int y = 380; y < 480; ++y) {
            std::uint32_t p = target.pixel(x, y);
            int most = static_cast<int>(std::max({p >> 24, (p >> 16) & 0xff, (p >> 8) & 0xff}));
            between += most > 40 && most < 215;
        }
    return between;
}

TEST(ArtSprite, ALeaningPictureIsTurnedWithSmoothEdgesAndKeepsItsRasters) {
    fs::path assets = assetsWith("art-lean-assets", "quarters.svg");
    auto engine = engineWith(
        artScene(
            R"({"name":"Pic","components":[{"class":"Sprite","image":"quarters.svg","size":[4,2]}]})"),
        nullptr, assets.string());
    eng::OffscreenTarget target(assets.string());
    eng::GameObject& pic = *engine->world().findByName("Pic");
    eng::Sprite& sprite = *pic.get<eng::Sprite>();
    // 30 degrees anticlockwise about the centre (640, 360), 72 pixels a unit; the tilt turns the
    // picture before its mirroring, so a mirrored one leans the other way.
    struct Case {
        float scaleX;
        int redX, redY, greenX, greenY, blueX, blueY;
    } cases[] = {{1, 578, 396, 702, 324, 611, 310}, {-1, 702, 396, 578, 324, 669, 310}};
    for (const Case& k : cases) {
        pic.setLocalScale(eng::Vec3{k.scaleX, 1, 1});
        sprite.tilt = 30.1f;
        target.draw(engine->world());
        EXPECT_EQ(target.pixel(k.redX, k.redY), rgba(255, 0, 0)) << k.scaleX;
        EXPECT_EQ(target.pixel(k.greenX, k.greenY), rgba(0, 255, 0)) << k.scaleX;
        EXPECT_EQ(target.pixel(k.blueX, k.blueY), rgba(0, 0, 255)) << k.scaleX;
        EXPECT_EQ(target.pixel(783, 277), rgba(0, 0, 0)) << k.scaleX;  // past its end
        // Across its slanted lower edge the colour fades into the black: it is not stair-stepped.
        EXPECT_GE(softEdgePixels(target), 5) << k.scaleX;
        // A lean a little different falls on the same step: nothing new is rasterised.
        auto before = target.renderer().art().rasterised();
        sprite.tilt = 29.9f;
        target.draw(engine->world());
        EXPECT_EQ(target.renderer().art().rasterised(), before) << k.scaleX;
    }
}

TEST(ArtSprite, APictureSetAtAnAngleIsTurnedSmoothlyAndOneThatSpinsIsMapped) {
    fs::path assets = assetsWith("art-angle-assets", "quarters.svg");
    auto engine = engineWith(
        artScene(
            R"({"name":"Pic","rotation":20,"components":[{"class":"Sprite","image":"quarters.svg","size":[4,2]}]})"),
        nullptr, assets.string());
    eng::OffscreenTarget target(assets.string());
    eng::GameObject& pic = *engine->world().findByName("Pic");
    target.draw(engine->world());
    EXPECT_GE(softEdgePixels(target), 5);
    EXPECT_EQ(target.pixel(640 - 68, 360 + 25), rgba(255, 0, 0));  // the left half, turned
    // Turning a little every frame: mapped, not rasterised again and again.
    auto before = target.renderer().art().rasterised();
    for (int frame = 1; frame <= 10; ++frame) {
        pic.setLocalRotation(20.0f + 3.0f * static_cast<float>(frame));
        target.draw(engine->world());
    }
    EXPECT_LE(target.renderer().art().rasterised(), before + 1);
    EXPECT_EQ(softEdgePixels(target), 0);  // mapped: stair steps
    // Still again: the next frame copies it turned, though its place has not changed.
    target.draw(engine->world());
    EXPECT_GE(softEdgePixels(target), 5);
}

TEST(ArtSprite, ASkyOfOneColourARowIsPutDownAsTheCopiesWould) {
    // The sky's copies are filled run by run: the same pixels, tinted the same, and what is
    // drawn over them or between them stays where it is in the order.
    fs::path assets = assetsWith("art-sky-assets", "gradient.svg");
    auto engine = engineWith(
        artScene(
            R"({"name":"Sky","position":[-3,0],"components":[{"class":"Sprite","image":"gradient.svg","size":[4,6],"tile":1}]},
        {"name":"Diamond","position":[-1,0],"rotation":45,"components":[{"class":"Sprite","colour":[1,1,1,1],"size":[1.4,1.4],"sortOrder":1}]},
        {"name":"Later","position":[1,0],"components":[{"class":"Sprite","image":"gradient.svg","size":[4,6],"tile":1,"sortOrder":2}]})"),
        nullptr, assets.string());
    std::string text = readFile(assets / "art/gradient.svg");
    SDL_Surface* copy = eng::rasteriseSvg(text, 72, 432);  // one copy: 1 x 6 units
    ASSERT_NE(copy, nullptr);
    eng::OffscreenTarget target(assets.string());
    // The pictures run from x = 280 to 856 (the later one from 568) and y = 144 to 576.
    for (float tint : {1.0f, 0.5f}) {
        for (const char* name : {"Sky", "Later"})
            engine->world().findByName(name)->get<eng::Sprite>()->colour = {1, tint, 1, 1};
        target.draw(engine->world());
        auto expected = [&](int x, int y) {  // the copy's pixel, its green tinted
            std::uint32_t p = at(copy, (x - 280) % 72, y - 144);
            std::uint32_t g = (p >> 16) & 0xff;
            return (p & 0xff00ffff) | ((tint == 1 ? g : g * 128 / 255) << 16);
        };
        for (int x : {290, 400, 700, 850})
            for (int y : {150, 300, 470, 500, 570})
                EXPECT_EQ(target.pixel(x, y), expected(x, y)) << x << "," << y << " " << tint;
        // The diamond is over the first sky and under the later one.
        EXPECT_EQ(target.pixel(548, 360), rgba(255, 255, 255)) << tint;
        EXPECT_EQ(target.pixel(588, 360), expected(588, 360)) << tint;
    }
    SDL_FreeSurface(copy);
}

}  // namespace

namespace {

TEST(UnchangedFrame, IsNotDrawnAgainAndAChangeIsSeen) {
    auto engine = engineWith(
        R"({"objects":[{"name":"Cam","tag":"MainCamera","position":[0,0,-10],"components":[
        {"class":"Camera","orthographicSize":5,"background":[0,0,0,1]}]},
        {"name":"Box","components":[{"class":"Sprite","colour":[1,0,0,1]}]}]})");
    eng::OffscreenTarget target(PAPERDOOR_ASSETS);
    target.draw(engine->world());
    EXPECT_TRUE(target.renderer().drewLastFrame());
    target.draw(engine->world());
    EXPECT_FALSE(target.renderer().drewLastFrame());
    EXPECT_EQ(target.pixel(640, 360), rgba(255, 0, 0));  // still on the target
    struct Change {
        const char* what;
        std::function<void(eng::GameObject&)> apply;
    };
    const Change changes[] = {
        {"moved",
         [](eng::GameObject& o) {
             o.setPosition(eng::Vec2{1, 0});
         }},
        {"recoloured",
         [](eng::GameObject& o) {
             o.get<eng::Sprite>()->colour = {0, 1, 0, 1};
         }},
        {"drawn offset",
         [](eng::GameObject& o) {
             o.get<eng::Sprite>()->offset = {0, 0.5f};
         }},
        {"hidden", [](eng::GameObject& o) { o.get<eng::Sprite>()->setEnabled(false); }},
    };
    for (const Change& c : changes) {
        c.apply(*engine->world().findByName("Box"));
        target.draw(engine->world());
        EXPECT_TRUE(target.renderer().drewLastFrame()) << c.what;
    }
    target.renderer().invalidate();
    target.draw(engine->world());
    EXPECT_TRUE(target.renderer().drewLastFrame());
}

}  // namespace
