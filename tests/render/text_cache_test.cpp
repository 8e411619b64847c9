#include "engine/render/text_cache.hpp"

#include <SDL.h>

#include "engine/platform/headless/offscreen.hpp"
#include "engine/render/outline_font.hpp"
#include "fixture.hpp"

namespace {

// Each test runs with the desktop's TrueType face and with the page's outlines of it.
const std::string kTrueType = std::string(PAPERDOOR_ASSETS) + "/fonts/DejaVuSans.ttf";
const std::string kOutlines = PAPERDOOR_TEST_OUTLINES;

class TextCacheTest : public testing::TestWithParam<std::string> {
protected:
    eng::OffscreenTarget target{PAPERDOOR_ASSETS, 64, 64};
    eng::TextCache text{target.renderer().target(), GetParam()};
    int width(const char* s) { return text.get(s, 20, 0, eng::TextAlign::Left).w; }
};

INSTANTIATE_TEST_SUITE_P(Faces, TextCacheTest, testing::Values(kTrueType, kOutlines),
                         [](const auto& info) {
                             return std::string(info.param == kTrueType ? "TrueType" : "Outlines");
                         });

TEST_P(TextCacheTest, LineBreaksStartNewLines) {
    using V = std::vector<std::string>;
    EXPECT_EQ(text.layout("one\ntwo\n\nfour", 20, 0), (V{"one", "two", "", "four"}));
    int line = text.lineHeight(20);
    EXPECT_GT(line, 0);
    EXPECT_EQ(text.get("a\nb\nc", 20, 0, eng::TextAlign::Left).h, 3 * line);
}

TEST_P(TextCacheTest, WrapsBetweenWordsAtTheWidth) {
    using V = std::vector<std::string>;
    int w = width("one two");
    EXPECT_EQ(text.layout("one two three", 20, w), (V{"one two", "three"}));
    EXPECT_EQ(text.layout("one two three", 20, w - 1), (V{"one", "two", "three"}));
    EXPECT_EQ(text.layout("one two\nthree", 20, 10000), (V{"one two", "three"}));
    // A word longer than the line is cut between characters.
    auto cut = text.layout("abcdefghij", 20, width("abcd"));
    ASSERT_GE(cut.size(), 2u);
    EXPECT_EQ(cut[0], "abcd");
    std::string joined;
    for (auto& l : cut) joined += l;
    EXPECT_EQ(joined, "abcdefghij");
}

TEST_P(TextCacheTest, TabsAdvanceToTheNextStop) {
    int stop = 4 * width(" ");
    EXPECT_EQ(width("a\tb"), width("\tb"));
    EXPECT_EQ(width("\tb"), stop + width("b"));
    EXPECT_EQ(width("\t\tb"), 2 * stop + width("b"));
}

TEST_P(TextCacheTest, SameTextIsRasterizedOnce) {
    auto a = text.get("score", 20, 0, eng::TextAlign::Left);
    auto b = text.get("score", 20, 0, eng::TextAlign::Left);
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(text.rasterized(), 1u);
    text.get("score", 21, 0, eng::TextAlign::Left);
    EXPECT_EQ(text.rasterized(), 2u);
    EXPECT_EQ(text.get("", 20, 0, eng::TextAlign::Left).texture, nullptr);
}

// The ink of a block: how many pixels are inked, weighted by their alpha (255 a full pixel).
double ink(SDL_Renderer* r, const eng::TextImage& t) {
    if (!t.texture) return 0;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, t.inkW, t.inkH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* old = SDL_GetRenderTarget(r);
    SDL_Texture* canvas =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, t.inkW, t.inkH);
    SDL_SetRenderTarget(r, canvas);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, t.texture, nullptr, nullptr);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(r, old);
    SDL_DestroyTexture(canvas);
    double sum = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            sum += (static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] >> 24) / 255.0;
    SDL_FreeSurface(s);
    return sum;
}

// The page's text is the desktop's: the same line height, blocks of about the same size with
// about as much ink where the desktop draws them, at the sizes of a small and a 3x screen.
TEST(OutlineText, MatchesTheTrueTypeText) {
    eng::OffscreenTarget target{PAPERDOOR_ASSETS, 64, 64};
    SDL_Renderer* r = target.renderer().target();
    eng::TextCache ttf(r, kTrueType), outlines(r, kOutlines);
    const char* texts[] = {"Play",
                           "Take the paper. Find the door. Trust nothing.",
                           "9. Avail The Opportunity",
                           "AVATAR Wo To",
                           "x_y|{~}@#$%",
                           "\u00e9t\u00e9 \u2026"};
    for (int px : {12, 20, 33, 64, 130}) {
        EXPECT_EQ(outlines.lineHeight(px), ttf.lineHeight(px)) << px;
        for (const char* s : texts) {
            auto a = ttf.get(s, px, 0, eng::TextAlign::Left);
            auto b = outlines.get(s, px, 0, eng::TextAlign::Left);
            SCOPED_TRACE(std::string(s) + " at " + std::to_string(px));
            EXPECT_EQ(b.h, a.h);
            EXPECT_NEAR(b.w, a.w, 2 + a.w * 0.03);
            // Where the ink is: the same box within a pixel or two (and a little more when
            // a line is long, as rounded advances add up).
            EXPECT_NEAR(b.inkY, a.inkY, 2);
            EXPECT_NEAR(b.inkH, a.inkH, 2);
            EXPECT_NEAR(b.inkX, a.inkX, 2);
            EXPECT_NEAR(b.inkW, a.inkW, 2 + a.inkW * 0.03);
            // Hinting snaps the desktop's small text to whole pixels, a little darker.
            double ia = ink(r, a), ib = ink(r, b);
            EXPECT_NEAR(ib, ia, ia * (px <= 40 ? 0.12 : 0.06) + 4);
        }
    }
}

// A player's name on the board may hold any printable ASCII: each has a glyph of its own.
TEST(OutlineText, HasEveryPrintableAsciiCharacter) {
    std::string error;
    auto font = eng::OutlineFont::load(kOutlines, error);
    ASSERT_TRUE(font) << error;
    for (char32_t c = 0x20; c < 0x7F; ++c) EXPECT_TRUE(font->has(c)) << static_cast<int>(c);
}

TEST(OutlineText, BadFilesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "not an outline font"},
        {"some font\n", "line 1: not an outline font"},
        {"paperdoor-outlines 1\n", "no metrics"},
        {"paperdoor-outlines 1\nem 0 ascent 1 descent 0 height 1\n",
         "line 2: em and height must be positive"},
        {"paperdoor-outlines 1\nem 2048 ascent 1901 descent x height 2384\n",
         "line 2: expected em, ascent, descent, height"},
        {"paperdoor-outlines 1\nem 8 ascent 6 descent -2 height 8\ng 65\n",
         "line 3: expected a glyph: g CODE ADVANCE PATH"},
        {"paperdoor-outlines 1\nem 8 ascent 6 descent -2 height 8\nk 65 66\n",
         "line 3: expected kerning: k LEFT RIGHT ADJUSTMENT"},
        {"paperdoor-outlines 1\nem 8 ascent 6 descent -2 height 8\nz\n", "line 3: unknown record"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(eng::OutlineFont::parse(c.text, error), nullptr) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    EXPECT_EQ(eng::OutlineFont::load("/nonexistent.outlines", error), nullptr);
    EXPECT_EQ(error, "/nonexistent.outlines: No such file or directory");
}

// Characters the face lacks and broken UTF-8 are drawn as the missing glyph, never skipped
// (a name must not silently lose letters) and never read past the end.
TEST(OutlineText, UnknownCharactersAndBrokenUtf8TakeTheMissingGlyph) {
    std::string error;
    auto font = eng::OutlineFont::parse(
        "paperdoor-outlines 1\nem 10 ascent 8 descent -2 height 12\n"
        "g 0 5 M0 0H5V8H0Z\ng 65 7 M0 0H7V8H0Z\nk 65 65 -1\n",
        error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->width("A", 10), 7);
    EXPECT_EQ(font->width("AA", 10), 13);         // kerned
    EXPECT_EQ(font->width("B", 10), 5);           // no glyph of its own
    EXPECT_EQ(font->width("\xc3", 10), 5);        // cut short
    EXPECT_EQ(font->width("\xff\xfe", 10), 10);   // no sequence starts so
    EXPECT_EQ(font->width("A\xe2\x80", 10), 12);  // cut short after a glyph
    EXPECT_EQ(font->lineSkip(10), 12);
    EXPECT_EQ(font->height(20), 20);
    EXPECT_EQ(font->ascent(20), 16);
    SDL_Surface* s = font->render("AB", 20, 0xff0000);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 24);
    EXPECT_EQ(s->h, 20);
    SDL_FreeSurface(s);
    EXPECT_EQ(font->render("", 20, 0xff0000), nullptr);
}

TEST(TextCacheMissingFont, DrawsNothingAndSaysSoOnce) {
    eng::OffscreenTarget target("/nonexistent-assets", 64, 64);
    // The log is shared by the whole process, so lines from earlier tests have to go before
    // counting.
    eng::Log::instance().clear();
    auto& text = target.renderer().text();
    EXPECT_EQ(text.get("hi", 20, 0, eng::TextAlign::Left).texture, nullptr);
    // A different text, so a cached answer for the first can't be what keeps the log to one error.
    EXPECT_EQ(text.get("ho", 20, 0, eng::TextAlign::Left).texture, nullptr);
    int errors = 0;
    for (auto& l : eng::Log::instance().lines()) errors += l.level == eng::LogLevel::Error;
    EXPECT_EQ(errors, 1);
}

}  // namespace
