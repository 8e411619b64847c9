/*
 * Feeds made-up SDL events to SdlInput and checks what the engine's Input then says. The helpers
 * key(), padButton() and stick() only queue events; pump() hands the queue to SdlInput and begins
 * an input frame, and after that the tests ask for keys, buttons and axes. Mouse and finger events
 * take another way out: they reach the pointer sink set in SetUp(), which writes them to log.
 * Nothing queued has an effect until the queue is drained.
 */
#include "engine/platform/sdl/sdl_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Events go through SDL's own queue, as the desktop loop receives them.
class SdlInputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // Drops whatever SDL queued while starting, such as notices of devices already plugged in,
        // so a test sees only its own events.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        sdl.setWindowSize(640, 360, 1280, 720);  // a high-DPI window: 2 pixels per point
        // The four callbacks are down, move, up and cancel, logged as 'd', 'm', 'u' and 'c'.
        // Cancel concerns no single pointer and is logged with id -1.
        sdl.setPointerSink({[this](int id, eng::Vec2 p) {
                                log.push_back({'d', id, p});
                            },
                            [this](int id, eng::Vec2 p) {
                                log.push_back({'m', id, p});
                            },
                            [this](int id, eng::Vec2 p) {
                                log.push_back({'u', id, p});
                            },
                            [this] {
                                log.push_back({'c', -1, {}});
                            }});
    }
    void TearDown() override { SDL_Quit(); }

    // SDL copies the event into its queue, so the caller's local may go out of scope or be changed
    // and pushed again.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Plays one frame: the events come first and beginFrame() after them, so a press queued before
    // the call counts as new in the queries that follow it.
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) sdl.handle(e);
        input.beginFrame(1.0f / 60);
    }
    void key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // Only the keycode is filled in; scancode and repeat stay zero, so the mapping is tested
        // by keycode alone.
        e.key.keysym.sym = k;
        push(e);
    }
    // The ids tests pass here belong to no opened device; SdlInput has to keep a pad's state by
    // the id in the event.
    void padButton(SDL_JoystickID id, SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = id;
        e.cbutton.button = static_cast<Uint8>(b);
        push(e);
    }
    void stick(SDL_JoystickID id, Sint16 x) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = id;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        e.caxis.value = x;
        push(e);
    }

    struct Pointer {
        char what;
        int id;
        eng::Vec2 at;
    };
    eng::Input input;
    eng::SdlInput sdl{input};
    std::vector<Pointer> log;
};

TEST_F(SdlInputTest, KeysMapThroughTheBindings) {
    struct Case {
        SDL_Keycode sdl;
        eng::Key key;
    };
    // Several keys lead to one engine key: A and the left arrow both give Left; Space, W and the
    // up arrow all give Space.
    const Case cases[] = {
        {SDLK_LEFT, eng::Key::Left}, {SDLK_RIGHT, eng::Key::Right},   {SDLK_a, eng::Key::Left},
        {SDLK_d, eng::Key::Right},   {SDLK_SPACE, eng::Key::Space},   {SDLK_w, eng::Key::Space},
        {SDLK_UP, eng::Key::Space},  {SDLK_ESCAPE, eng::Key::Escape}, {SDLK_p, eng::Key::P}};
    for (const Case& c : cases) {
        key(c.sdl, true);
        pump();
        EXPECT_TRUE(input.key(c.key)) << SDL_GetKeyName(c.sdl);
        key(c.sdl, false);
        pump();
        EXPECT_FALSE(input.key(c.key)) << SDL_GetKeyName(c.sdl);
    }
    // Two keys of one action: letting go of one keeps it held.
    key(SDLK_LEFT, true), key(SDLK_a, true), key(SDLK_LEFT, false);
    pump();
    EXPECT_TRUE(input.key(eng::Key::Left));
    // Only queued here; the next pump() handles it, so Left is not still held during the rebinding
    // part.
    key(SDLK_a, false);

    std::string why;
    ASSERT_TRUE(input.bindings().bind(eng::Action::Jump, SDLK_k, why));
    key(SDLK_k, true);
    pump();
    // Key::Space stands for the jump action here, whichever real key is bound to it.
    EXPECT_TRUE(input.key(eng::Key::Space));
    // Both happen within one frame: K lets go of the jump, and Space, replaced by the new binding,
    // must not take it up again.
    key(SDLK_k, false), key(SDLK_SPACE, true);
    pump();
    EXPECT_FALSE(input.key(eng::Key::Space)) << "Space no longer jumps";
    key(SDLK_SPACE, false);
}

TEST_F(SdlInputTest, CapturedKeyDoesNothingElse) {
    // From here the next key pressed is kept for takeCaptured() instead of being acted on. Escape
    // is the telling choice, since it would otherwise count as the back key.
    input.beginCapture();
    key(SDLK_ESCAPE, true);
    pump();
    EXPECT_FALSE(input.key(eng::Key::Escape));
    key(SDLK_ESCAPE, false);
    pump();
    EXPECT_EQ(input.takeCaptured(), SDLK_ESCAPE);
    EXPECT_FALSE(input.capturing());
    EXPECT_TRUE(input.takeNav().empty());
}

TEST_F(SdlInputTest, ArrowsEnterAndTheGamepadMoveThroughMenus) {
    key(SDLK_DOWN, true), key(SDLK_DOWN, false), key(SDLK_TAB, true), key(SDLK_RETURN, true);
    padButton(3, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    padButton(3, SDL_CONTROLLER_BUTTON_A, true);
    // Drained without beginFrame(), unlike pump(): menu moves are there to be taken as soon as the
    // events are handled.
    SDL_Event e;
    while (SDL_PollEvent(&e)) sdl.handle(e);
    using eng::Nav;
    // One entry for each press, in the order queued, from keyboard and pad alike. The release of
    // the down arrow adds none.
    EXPECT_EQ(input.takeNav(),
              (std::vector<Nav>{Nav::Down, Nav::Next, Nav::Confirm, Nav::Up, Nav::Confirm}));
}

TEST_F(SdlInputTest, JumpKeysHoldTheJumpButton) {
    key(SDLK_SPACE, true);
    pump();
    EXPECT_TRUE(input.buttonDown("Jump"));
}

TEST_F(SdlInputTest, PAndAGamepadsStartHoldThePauseButton) {
    key(SDLK_p, true);
    pump();
    EXPECT_TRUE(input.buttonDown("Pause"));
    EXPECT_FALSE(input.backKeyDown()) << "pause is not the back key";
    key(SDLK_p, false);
    pump();
    EXPECT_FALSE(input.button("Pause"));
    padButton(4, SDL_CONTROLLER_BUTTON_START, true);
    pump();
    EXPECT_TRUE(input.buttonDown("Pause"));
    padButton(4, SDL_CONTROLLER_BUTTON_START, false);
    pump();
    EXPECT_FALSE(input.button("Pause"));
}

TEST_F(SdlInputTest, GamepadDrivesHorizontalJumpAndBack) {
    const SDL_JoystickID pad = 7;
    // The largest value a stick event can hold, read as a full 1.
    stick(pad, 32767);
    pump();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 1);
    stick(pad, 4000);  // inside the dead zone
    pump();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);
    stick(pad, -32767);
    padButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);  // the d-pad wins over the stick
    pump();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 1);
    // The stick has sent nothing since, so its last value, hard left, counts again once the d-pad
    // is released.
    padButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    pump();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), -1);

    padButton(pad, SDL_CONTROLLER_BUTTON_A, true);
    pump();
    EXPECT_TRUE(input.buttonDown("Jump"));
    padButton(pad, SDL_CONTROLLER_BUTTON_A, false);
    pump();
    EXPECT_FALSE(input.button("Jump"));

    // Either button acts as the back key, the same one Escape gives.
    for (auto b : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_BACK}) {
        padButton(pad, b, true);
        pump();
        EXPECT_TRUE(input.backKeyDown());
        padButton(pad, b, false);
        pump();
        EXPECT_FALSE(input.key(eng::Key::Escape));
    }
}

TEST_F(SdlInputTest, BackKeyStaysDownWhileKeyboardOrPadHoldsIt) {
    key(SDLK_ESCAPE, true);
    // The pad's B goes down and up while Escape is still held. Its release may end only the pad's
    // share of the key, not the keyboard's.
    padButton(3, SDL_CONTROLLER_BUTTON_B, true);
    padButton(3, SDL_CONTROLLER_BUTTON_B, false);
    pump();
    EXPECT_TRUE(input.key(eng::Key::Escape));
}

TEST_F(SdlInputTest, DisconnectedGamepadLetsGo) {
    stick(5, 32767);
    padButton(5, SDL_CONTROLLER_BUTTON_A, true);
    pump();
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal this is the instance id, the same number the stick and button events carried.
    // No release events are sent, so the removal alone must clear the axis and the button.
    e.cdevice.which = 5;
    push(e);
    pump();
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);
    EXPECT_FALSE(input.button("Jump"));
}

TEST_F(SdlInputTest, VirtualGamepadConnectsAndDisconnects) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // A full set of axes and buttons, so that the controller constants can serve directly as
    // button numbers on the virtual joystick.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    pump();
    ASSERT_EQ(sdl.gamepadCount(), 1u);
    // SDL finds a joystick by instance id only while it is open, so a result here also shows that
    // SdlInput opened the device.
    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joy, nullptr);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
    // A virtual button's new state turns into events only when the joysticks are updated.
    SDL_JoystickUpdate();
    pump();
    EXPECT_TRUE(input.button("Jump"));
    SDL_JoystickDetachVirtual(device);
    pump();
    EXPECT_EQ(sdl.gamepadCount(), 0u);
    EXPECT_FALSE(input.button("Jump"));
}

TEST_F(SdlInputTest, MouseIsAPointerInWindowPixels) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 50;
    push(e);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 110;
    m.motion.y = 60;
    push(m);
    // The same event is pushed again as a release, so it still carries the position (100, 50).
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
    push(m);  // moving without a button held is no pointer
    pump();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].what, 'd');
    EXPECT_EQ(log[0].id, eng::SdlInput::kMousePointer);
    // SDL reports the mouse in window points; at 2 pixels per point (100, 50) becomes (200, 100).
    EXPECT_EQ(log[0].at, (eng::Vec2{200, 100}));
    EXPECT_EQ(log[1].what, 'm');
    EXPECT_EQ(log[1].at, (eng::Vec2{220, 120}));
    EXPECT_EQ(log[2].what, 'u');
}

TEST_F(SdlInputTest, FingersAreSeparatePointers) {
    auto finger = [&](Uint32 type, SDL_FingerID f, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = f;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    };
    finger(SDL_FINGERDOWN, 100, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 200, 0.75f, 0.5f);
    finger(SDL_FINGERUP, 100, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 300, 0.5f, 0.5f);  // takes the id that came free
    pump();
    ASSERT_EQ(log.size(), 4u);
    // Finger positions are fractions of the window: 0.25 of 1280 and 0.5 of 720 pixels.
    EXPECT_EQ(log[0].at, (eng::Vec2{320, 360}));
    EXPECT_NE(log[0].id, log[1].id);
    EXPECT_NE(log[0].id, eng::SdlInput::kMousePointer);
    EXPECT_EQ(log[2].what, 'u');
    // The release must carry the id its press was given, or the sink could not tell which finger
    // was lifted.
    EXPECT_EQ(log[2].id, log[0].id);
    EXPECT_EQ(log[3].id, log[0].id);
}

TEST_F(SdlInputTest, LosingFocusReleasesEverything) {
    key(SDLK_RIGHT, true);
    stick(2, 32767);
    padButton(2, SDL_CONTROLLER_BUTTON_A, true);
    pump();
    EXPECT_TRUE(input.key(eng::Key::Right));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // No key, stick or button release follows; losing the focus has to stand in for all of them.
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    pump();
    pump();  // the keyboard part of the axis eases back to 0 only through its gravity
    EXPECT_FALSE(input.key(eng::Key::Right));
    EXPECT_FALSE(input.button("Jump"));
    ASSERT_FALSE(log.empty());
    // The cancel is sent although no mouse button or finger was down in this test.
    EXPECT_EQ(log.back().what, 'c');
    // Half a second of frames without events, time enough for the axis to ease back to 0.
    for (int i = 0; i < 30; ++i) input.beginFrame(1.0f / 60);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0);
}

}  // namespace
