// Level 1 won with a gamepad: SDL's virtual game controller through the desktop's event mapping.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/sdl/sdl_input.hpp"
#include "player/player_controls.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

class GamepadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        frames(1);
        joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_NE(joy, nullptr);
        ASSERT_EQ(sdl.gamepadCount(), 1u);
    }
    void TearDown() override {
        SDL_JoystickDetachVirtual(device);
        SDL_Quit();
    }
    // Each frame takes the pad's events first, as the desktop loop does.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            SDL_JoystickUpdate();
            SDL_Event e;
            while (SDL_PollEvent(&e)) sdl.handle(e);
            g.frames(1);
        }
    }
    void stick(Sint16 x) { SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, x); }
    // The south button goes down for one frame, then up.
    void jump() {
        SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
        frames(1);
        SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
        frames(1);
    }

    GameHarness g;
    eng::SdlInput sdl{g.engine.input()};
    int device = -1;
    SDL_Joystick* joy = nullptr;
};

TEST_F(GamepadTest, Level1IsWonWithTheStickAndTheSouthButton) {
    g.gm().LoadLevel();
    frames(30);
    ASSERT_EQ(g.title(), "1. Plain And Easy");
    stick(32767);
    frames(36);
    jump();  // over the first pit
    frames(83);
    jump();  // up to the paper
    frames(10);
    stick(0);
    frames(70);
    EXPECT_FALSE(g.findTag("paper").alive());
    EXPECT_TRUE(g.findTag("player")->get<PlayerControls>()->ispaper);
    stick(32767);
    frames(25);
    jump();  // over the second pit, through the open door
    frames(100);
    EXPECT_EQ(g.engine.prefs().getInt("levels"), 2);
    g.seconds(1.6f);
    EXPECT_EQ(g.gm().getCurrentLevel(), 2);
}

}  // namespace
}  // namespace game::test
