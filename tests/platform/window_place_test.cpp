// Where the window comes back: where it was when it fits there whole on a display there is now,
// else centred (on the display it was mostly on), shrunk to fit a smaller display; never
// smaller than can be read.
#include "engine/platform/sdl/window_place.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/prefs.hpp"
#include "engine/platform/sdl/window.hpp"

namespace {

bool same(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
std::string text(const SDL_Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
           std::to_string(r.h);
}

TEST(WindowPlace, ComesBackOnlyWhereItFitsElseCentred) {
    const SDL_Rect big{0, 0, 2560, 1440}, small{0, 0, 1366, 768}, right{2560, 0, 1920, 1080};
    struct Case {
        const char* what;
        SDL_Rect stored;
        std::vector<SDL_Rect> displays;
        SDL_Rect want;
    } cases[] = {
        {"fits where it was", {100, 80, 1280, 720}, {big}, {100, 80, 1280, 720}},
        {"fits on the second display",
         {2700, 100, 1280, 720},
         {big, right},
         {2700, 100, 1280, 720}},
        // The report: stored for a big display, started on a smaller one, 958x500 left visible.
        {"partly off a smaller display", {408, 268, 1280, 720}, {small}, {43, 24, 1280, 720}},
        {"its display is gone", {2700, 100, 1280, 720}, {big}, {640, 360, 1280, 720}},
        {"straddling two: centred on the one it was mostly on",
         {2000, 100, 1280, 720},
         {big, right},
         {2560 + 320, 180, 1280, 720}},
        {"bigger than the display: shrunk, keeping its shape",
         {0, 0, 1920, 1080},
         {small},
         {0, 0, 1365, 768}},
        {"a display smaller than the smallest window: as big as the display",
         {0, 0, 1280, 720},
         {{0, 0, 600, 300}},
         {0, 0, 600, 300}},
    };
    for (const Case& c : cases) {
        const SDL_Rect got = eng::placeAmong(c.stored, c.displays);
        EXPECT_TRUE(same(got, c.want))
            << c.what << ": got " << text(got) << ", want " << text(c.want);
    }
}

class WindowPlaceOnScreen : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// The real window on the test's display: a stored place off it comes back whole on it, and the
// window cannot be made smaller than the smallest size.
TEST_F(WindowPlaceOnScreen, AStoredPlaceOffTheDisplayComesBackWholeOnIt) {
    std::string error;
    auto window = eng::Window::open("place", 1280, 720, error);
    ASSERT_TRUE(window) << error;
    SDL_Rect d;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &d), 0);
    eng::Prefs prefs("");
    prefs.setInt("windowx", d.x + d.w - 300);
    prefs.setInt("windowy", d.y + d.h - 200);
    prefs.setInt("windoww", 800);
    prefs.setInt("windowh", 450);
    eng::restoreWindowPlace(*window, prefs);
    int x, y, w, h;
    SDL_GetWindowPosition(window->sdl(), &x, &y);
    SDL_GetWindowSize(window->sdl(), &w, &h);
    EXPECT_GE(x, d.x);
    EXPECT_GE(y, d.y);
    EXPECT_LE(x + w, d.x + d.w);
    EXPECT_LE(y + h, d.y + d.h);
    int minW, minH;
    SDL_GetWindowMinimumSize(window->sdl(), &minW, &minH);
    EXPECT_EQ(minW, eng::kMinWindowW);
    EXPECT_EQ(minH, eng::kMinWindowH);
}

}  // namespace
