#include "engine/platform/sdl/window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WindowTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

// A 2 x 1 picture, opaque red then half-clear green, copied over a blue window at (x, y) and
// read back: what a frame of the game's copies puts in the window's pixels.
void drawAndCheck(eng::Window& window, int x, int y) {
    SDL_Renderer* r = window.renderer();
    SDL_SetRenderDrawColor(r, 0, 0, 255, 255);
    SDL_RenderClear(r);
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 2, 1);
    ASSERT_NE(t, nullptr) << SDL_GetError();
    const Uint32 pixels[2] = {0xffff0000u, 0x8000ff00u};
    SDL_UpdateTexture(t, nullptr, pixels, sizeof pixels);
    const SDL_Rect solid{0, 0, 1, 1}, mixed{1, 0, 1, 1};
    const SDL_Rect at{x, y, 1, 1}, next{x + 1, y, 1, 1};
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, t, &solid, &at);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(r, t, &mixed, &next);
    SDL_RenderFlush(r);
    Uint32 got[2] = {0, 0};
    const SDL_Rect both{x, y, 2, 1};
    ASSERT_EQ(SDL_RenderReadPixels(r, &both, SDL_PIXELFORMAT_RGB888, got, sizeof got), 0);
    EXPECT_EQ(got[0] & 0xffffff, 0xff0000u);
    Uint32 g = (got[1] >> 8) & 0xff, b = got[1] & 0xff;
    EXPECT_NEAR(static_cast<int>(g), 128, 2);
    EXPECT_NEAR(static_cast<int>(b), 127, 2);
    SDL_DestroyTexture(t);
    window.present(SDL_Rect{x, y, 2, 1});
}

TEST_F(WindowTest, PixelsWithoutAlphaTakeTheArtsOrderAndKeepItThroughResizes) {
    std::string error;
    auto window = eng::Window::open("test", 640, 400, error);
    ASSERT_NE(window, nullptr) << error;
    SDL_Surface* pixels = SDL_GetWindowSurface(window->sdl());
    ASSERT_NE(pixels, nullptr);
    // The test video driver's window has XRGB pixels, as a 24-bit X display does.
    EXPECT_EQ(pixels->format->format, Uint32{SDL_PIXELFORMAT_ARGB8888});
    drawAndCheck(*window, 10, 20);
    // New pixels after each resize: drawn into, never the ones let go.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1280, 720}, {640, 360}, {800, 450}}) {
        SDL_SetWindowSize(window->sdl(), w, h);
        SDL_PumpEvents();
        window->beginFrame();
        pixels = SDL_GetWindowSurface(window->sdl());
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->w, w);
        EXPECT_EQ(pixels->format->format, Uint32{SDL_PIXELFORMAT_ARGB8888}) << w;
        drawAndCheck(*window, w - 5, h - 3);
    }
}

}  // namespace
