// Fingers on the level's on-screen controls, as real touch events through SDL's queue: several
// at once, sliding between left and right, the reach past the art, any touch device, and the
// inputs that must change nothing.
#include <SDL.h>

#include <cstdint>

#include "engine/anim/animator.hpp"
#include "engine/platform/sdl/sdl_input.hpp"
#include "engine/ui/ui_system.hpp"
#include "game_harness.hpp"

namespace game::test {
namespace {

// The window's size in pixels. finger() divides by it because SDL gives finger positions as
// fractions of the window, so it has to match the size passed to setWindowSize: {640, 360} goes
// out as 0.5, 0.5.
constexpr float kW = 1280, kH = 720;

// A running level fed by touch. down, move and up only queue an event; nothing reaches the UI
// until frame() drains the queue through sdl, whose sink calls the UI's pointer methods. Check
// results after a frame(), not straight after queueing.
struct TouchGame : GameHarness {
    eng::SdlInput sdl{engine.input()};
    eng::UiSystem& ui = system<eng::UiSystem>();

    TouchGame() {
        EXPECT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Anything already queued would be handled by the first frame() as if the test had sent
        // it.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        sdl.setWindowSize(1280, 720, 1280, 720);
        sdl.setPointerSink({[this](int id, eng::Vec2 p) { ui.pointerDown(id, p); },
                            [this](int id, eng::Vec2 p) { ui.pointerMove(id, p); },
                            [this](int id, eng::Vec2 p) { ui.pointerUp(id, p); },
                            [this] {
                                // The cancel callback gets no pointer id, so it cancels a whole
                                // range, wider than the hundred fingers used below.
                                for (int id = 0; id < 200; ++id) ui.pointerCancel(id);
                            }});
        enterLevel(1);
        frames(20);
    }
    ~TouchGame() { SDL_Quit(); }

    // Positions are not clamped: x = -300 goes out as about -0.23, which is how the tests touch
    // outside the window. A failed ASSERT here returns from this helper only; the calling test
    // runs on.
    void finger(Uint32 type, SDL_FingerID f, eng::Vec2 px, SDL_TouchID device = 1) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = f;
        e.tfinger.x = px.x / kW;
        e.tfinger.y = px.y / kH;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void down(SDL_FingerID f, eng::Vec2 p, SDL_TouchID d = 1) { finger(SDL_FINGERDOWN, f, p, d); }
    void move(SDL_FingerID f, eng::Vec2 p, SDL_TouchID d = 1) { finger(SDL_FINGERMOTION, f, p, d); }
    void up(SDL_FingerID f, eng::Vec2 p, SDL_TouchID d = 1) { finger(SDL_FINGERUP, f, p, d); }
    /// The desktop's order: the window's events, then one frame.
    void frame() {
        // The queue is emptied before the game advances, so a down and an up queued together are
        // both handled, in order, ahead of a single frame.
        SDL_Event e;
        while (SDL_PollEvent(&e)) sdl.handle(e);
        frames(1);
    }
    // Worked out anew on each call, so it follows a control that has moved. The object must exist,
    // since the result of find is dereferenced unchecked.
    eng::Rect rect(const char* name) { return eng::screenRect(*find(name), ui.mapping()); }
    eng::Vec2 centre(const char* name) { return rect(name).centre(); }
    float axis() { return engine.input().axis("Horizontal"); }
    bool jumpHeld() { return engine.input().button("Jump"); }
    bool paused() { return find("Panel2")->get<eng::Animator>()->getBool("PanelSlideDown"); }
};

TEST(Touch, EachFingerHoldsItsOwnControl) {
    TouchGame g;
    g.down(1, g.centre("Right"));
    g.frame();
    g.down(2, g.centre("JumpButton"));
    g.frame();
    EXPECT_FLOAT_EQ(g.axis(), 1);
    EXPECT_TRUE(g.jumpHeld());
    g.up(2, g.centre("JumpButton"));
    g.frame();
    EXPECT_FLOAT_EQ(g.axis(), 1) << "lifting the jump thumb leaves the move thumb";
    EXPECT_FALSE(g.jumpHeld());
    // The new press comes with a new finger id, so the control must have been freed by finger 2's
    // lift.
    g.down(3, g.centre("JumpButton"));
    g.frame();
    EXPECT_TRUE(g.jumpHeld()) << "jump again while right is still held";
    g.up(1, g.centre("Right"));
    g.up(3, g.centre("JumpButton"));
    g.frame();
    EXPECT_FLOAT_EQ(g.axis(), 0);
    EXPECT_FALSE(g.jumpHeld());
    EXPECT_EQ(g.ui.pointersDown(), 0u);
}

// Rolling thumbs: the second thumb goes down on the other direction before the first lifts.
// Lifting the first leaves the second's direction, either way round, and a third finger jumps
// while both are down.
TEST(Touch, LiftingOneThumbLeavesTheOthersControl) {
    struct Case {
        const char *first, *second;
        float after;
    };
    // In the first case the axis goes from Left's -1 to 0 with both held, then to 1 once Left
    // lifts; the second case mirrors it.
    for (Case c : {Case{"Left", "Right", 1}, Case{"Right", "Left", -1}}) {
        TouchGame g;
        g.down(11, g.centre(c.first));
        g.frame();
        g.down(12, g.centre(c.second));
        g.frame();
        EXPECT_FLOAT_EQ(g.axis(), 0) << c.first << " and " << c.second << " held";
        g.down(13, g.centre("JumpButton"));
        g.frame();
        EXPECT_TRUE(g.jumpHeld()) << "a third finger jumps while two are down";
        g.up(13, g.centre("JumpButton"));
        g.up(11, g.centre(c.first));
        g.frame();
        EXPECT_FLOAT_EQ(g.axis(), c.after) << c.first << " lifted, " << c.second << " held";
        EXPECT_FALSE(g.jumpHeld());
        // Pointer ids are not finger ids: fingers 11, 12 and 13 go down in that order, and finger
        // 12 is pointer 2.
        EXPECT_EQ(&g.ui.held(2)->gameObject(), g.find(c.second).get())
            << "the second finger (pointer 2) keeps its own control";
        // No touch events arrive during these frames, so the direction has to come from the held
        // state.
        g.frames(30);
        EXPECT_FLOAT_EQ(g.axis(), c.after) << "and keeps it";
        g.up(12, g.centre(c.second));
        g.frame();
        EXPECT_FLOAT_EQ(g.axis(), 0);
        EXPECT_EQ(g.ui.pointersDown(), 0u);
    }
}

TEST(Touch, AThumbSlidesBetweenLeftAndRightWithoutLifting) {
    TouchGame g;
    g.down(1, g.centre("Left"));
    g.frame();
    EXPECT_FLOAT_EQ(g.axis(), -1);
    struct Step {
        const char* onto;
        float axis;
    };
    // Going back and forth shows that a slide can be repeated. The last step must end on Right,
    // because the check off both controls expects 1.
    for (Step s : {Step{"Right", 1}, Step{"Left", -1}, Step{"Right", 1}}) {
        g.move(1, g.centre(s.onto));
        g.frame();
        EXPECT_FLOAT_EQ(g.axis(), s.axis) << s.onto;
        EXPECT_EQ(&g.ui.held(1)->gameObject(), g.find(s.onto).get());
    }
    // Off both, over the level: it keeps going the way it went.
    g.move(1, {640, 400});
    g.frame();
    EXPECT_FLOAT_EQ(g.axis(), 1);
    g.up(1, {640, 400});
    g.frame();
    EXPECT_FLOAT_EQ(g.axis(), 0);
    // Jump does not slide: a thumb going from jump onto right keeps jump held.
    g.down(2, g.centre("JumpButton"));
    g.frame();
    g.move(2, g.centre("Right"));
    g.frame();
    EXPECT_TRUE(g.jumpHeld());
    EXPECT_FLOAT_EQ(g.axis(), 0);
    g.up(2, g.centre("Right"));
    g.frame();
}

// Asks hitTest directly, without events. A reach of 1.3 times the art adds 15 % of its size on
// each side, so 12 % past the edge must hit and 20 % must miss.
TEST(Touch, TheMoveAndJumpControlsReachALittlePastTheirArt) {
    TouchGame g;
    for (const char* name : {"Left", "Right", "JumpButton"}) {
        eng::Rect r = g.rect(name);
        // Outward from the screen's nearest corner is where a thumb misses; 12 % past the edge.
        eng::Vec2 past{r.x + r.w * 0.5f, r.y - r.h * 0.12f};
        eng::Control* c = g.ui.hitTest(past);
        EXPECT_EQ(c ? &c->gameObject() : nullptr, g.find(name).get()) << name;
        eng::Vec2 beyond{r.x + r.w * 0.5f, r.y - r.h * 0.2f};
        EXPECT_EQ(g.ui.hitTest(beyond), nullptr) << name << ": about 1.3 times, no more";
    }
    // Between left and right each reaches toward the other, and a thumb's gap stays between
    // the two reaches: a thumb there moves neither way.
    eng::Rect l = g.rect("Left"), r = g.rect("Right");
    // The middle of the gap: if Left ended at 200 and Right began at 300, mid would be 250. Left's
    // centre height serves for both controls, so they must overlap vertically.
    float mid = (l.x + l.w + r.x) / 2, y = l.centre().y;
    eng::Control* c = g.ui.hitTest({l.x + l.w + l.w * 0.1f, y});
    EXPECT_EQ(c ? &c->gameObject() : nullptr, g.find("Left").get());
    c = g.ui.hitTest({r.x - r.w * 0.1f, y});
    EXPECT_EQ(c ? &c->gameObject() : nullptr, g.find("Right").get());
    EXPECT_EQ(g.ui.hitTest({mid, y}), nullptr);
}

TEST(Touch, TouchDevicesWithAnyIdWork) {
    TouchGame g;
    const SDL_TouchID devices[] = {0, -7, INT64_MAX, INT64_MIN};
    for (SDL_TouchID d : devices) {
        g.down(INT64_MAX, g.centre("Right"), d);
        // Flipping the lowest bit always gives a different device id without overflow, even at the
        // extremes: 0 becomes 1, -7 becomes -8.
        g.down(-1, g.centre("JumpButton"), d ^ 1);  // another device, another finger
        g.frame();
        EXPECT_FLOAT_EQ(g.axis(), 1) << d;
        EXPECT_TRUE(g.jumpHeld()) << d;
        g.up(INT64_MAX, g.centre("Right"), d);
        g.up(-1, g.centre("JumpButton"), d ^ 1);
        g.frame();
        EXPECT_FLOAT_EQ(g.axis(), 0) << d;
        EXPECT_EQ(g.ui.pointersDown(), 0u) << d;
    }
}

// All cases share one game, so each must lift every finger it put down, or the leftovers would
// spoil the next case. A failure prints the case's number, counted from 0.
TEST(Touch, BadTouchesChangeNothingAndHoldNothing) {
    TouchGame g;
    enum Bad { Nowhere, OffWindow, Huge, LiftElsewhere, SlideOut, FocusLost, HundredFingers };
    for (Bad bad : {Nowhere, OffWindow, Huge, LiftElsewhere, SlideOut, FocusLost, HundredFingers}) {
        eng::Vec2 pause = g.centre("PauseButton");
        switch (bad) {
            case Nowhere:
                g.down(1, {640, 420});
                g.frame();
                g.up(1, {640, 420});
                break;
            case OffWindow:
                g.down(1, {-300, pause.y});
                g.down(2, {pause.x, -5});
                g.frame();
                g.up(1, {-300, pause.y});
                // This finger went down above the window, so lifting it on the pause button must
                // not count as a press.
                g.up(2, pause);
                break;
            case Huge:
                // Far beyond the window, and 1e12 is also beyond a 32-bit integer's range. The
                // later lifts on the pause button must still not press it.
                g.down(1, {1e9f, 1e9f});
                g.down(2, {pause.x, 1e12f});
                g.frame();
                g.move(1, pause);
                g.up(1, pause);
                g.up(2, pause);
                break;
            case LiftElsewhere:
                g.down(1, pause);
                g.frame();
                // Pressed on one button and lifted on another: neither may act, so the checks
                // below want no pause and no level change.
                g.move(1, g.centre("SkipLevel"));
                g.up(1, g.centre("SkipLevel"));
                break;
            case SlideOut:
                // Held on right, the thumb leaves the window: it lets go.
                g.down(1, g.centre("Right"));
                g.frame();
                ASSERT_FLOAT_EQ(g.axis(), 1);
                g.move(1, {-40, 700});
                g.frame();
                EXPECT_FLOAT_EQ(g.axis(), 0);
                // The return and the lift are handled together by the frame after the switch, so
                // only the state after both is checked.
                g.move(1, g.centre("Right"));
                g.up(1, g.centre("Right"));
                break;
            // The braces give the event its own scope; without them the jump to the next case
            // would cross its initialisation, which C++ rejects.
            case FocusLost: {
                g.down(1, pause);
                g.down(2, g.centre("Right"));
                g.frame();
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
                SDL_PushEvent(&e);
                g.frame();
                g.up(1, pause);  // the fingers were forgotten with the focus
                g.up(2, g.centre("Right"));
                break;
            }
            case HundredFingers:
                // A row along the bottom from x = 5 to 5 + 99 * 12 = 1193, all inside the window.
                // Fingers beyond the pointer limit are lifted too, and those lifts must do no
                // harm.
                for (SDL_FingerID f = 0; f < 100; ++f)
                    g.down(f, {5.0f + static_cast<float>(f) * 12, 700});
                g.frame();
                EXPECT_LE(g.ui.pointersDown(), eng::UiSystem::kMaxPointers);
                for (SDL_FingerID f = 0; f < 100; ++f)
                    g.up(f, {5.0f + static_cast<float>(f) * 12, 700});
                break;
        }
        g.frame();
        // Time for a late effect, such as the panel or a level change, to show before the checks.
        g.frames(30);
        EXPECT_FALSE(g.paused()) << bad;
        EXPECT_EQ(g.gm().getCurrentLevel(), 1) << bad << ": no skip";
        EXPECT_FLOAT_EQ(g.axis(), 0) << bad;
        EXPECT_EQ(g.ui.pointersDown(), 0u) << bad;
        EXPECT_EQ(g.engine.activeScene(), 1) << bad;
    }
}

TEST(Touch, OnLevel21TheRightControlIsGoneAndResumeMovesRight) {
    TouchGame g;
    g.enterLevel(21);
    g.frames(20);
    EXPECT_FALSE(g.find("Right"));
    g.down(1, g.centre("PauseButton"));
    g.up(1, g.centre("PauseButton"));
    g.frame();
    // Lets the panel's animation run before Resume's position is read for the next touch.
    g.frames(30);
    g.down(2, g.centre("Resume"));
    g.frame();
    EXPECT_FLOAT_EQ(g.axis(), 1);
    g.up(2, g.centre("Resume"));
    g.frame();
    EXPECT_FLOAT_EQ(g.axis(), 0);
    EXPECT_TRUE(g.paused()) << "on 21 the panel stays down";
}

}  // namespace
}  // namespace game::test
