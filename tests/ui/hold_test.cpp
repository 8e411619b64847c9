// Hold buttons, the jump button and several pointers at once.
#include "ui_fixture.hpp"

using nlohmann::json;

namespace {

/// Left and right hold buttons at the bottom corners, jump at the right.
json padScene() {
    // Positions are offsets from the canvas centre with y up: {-500, -250} is the window point
    // (140, 610). Left and Right are 150 apart and 100 wide, so 50 pixels lie between them and no
    // touch on one can land on the other.
    return canvasScene({
        element("Left",
                {{{"class", "Image"}, {"shape", "triangle-left"}},
                 {{"class", "HoldButton"}, {"value", -1}}},
                {-500, -250}),
        element("Right",
                {{{"class", "Image"}, {"shape", "triangle-right"}},
                 {{"class", "HoldButton"}, {"value", 1}}},
                {-350, -250}),
        element("Jump", {{{"class", "Image"}, {"shape", "circle"}}, {{"class", "JumpButton"}}},
                {500, -250}),
    });
}

using HoldTest = UiTest;

// The second frame without any new event shows that the axis is fed for as long as the pointer is
// down, not just in the frame of the press.
TEST_F(HoldTest, HoldButtonsFeedTheAxisWhileHeld) {
    ASSERT_TRUE(load(padScene()));
    struct Step {
        const char* button;
        float expected;
    };
    for (Step s : {Step{"Left", -1}, Step{"Right", 1}}) {
        ui.pointerDown(1, centreOf(s.button));
        frame();
        EXPECT_EQ(axis(), s.expected) << s.button;
        frame();
        EXPECT_EQ(axis(), s.expected) << s.button << " still held";
        ui.pointerUp(1, centreOf(s.button));
        frame();
        EXPECT_EQ(axis(), 0) << s.button << " released";
    }
}

TEST_F(HoldTest, SlidingOffAHeldButtonKeepsItHeldUntilRelease) {
    ASSERT_TRUE(load(padScene()));
    ui.pointerDown(1, centreOf("Right"));
    // The pointer belongs to the control it went down on, so moving it over empty canvas changes
    // nothing. A plain Button differs in what it does at the end: released off its area, it gives
    // no click.
    ui.pointerMove(1, {640, 100});
    frame();
    EXPECT_EQ(axis(), 1);
    ui.pointerUp(1, {640, 100});
    frame();
    EXPECT_EQ(axis(), 0);
}

// buttonDown() is true for the first frame of the press, and button() for every frame until the
// release. Code that starts a jump on buttonDown() therefore sees one press, however long the
// finger stays.
TEST_F(HoldTest, TheJumpButtonHoldsJump) {
    ASSERT_TRUE(load(padScene()));
    ui.pointerDown(1, centreOf("Jump"));
    frame();
    EXPECT_TRUE(engine.input().buttonDown("Jump"));
    EXPECT_TRUE(engine.input().button("Jump"));
    frame();
    EXPECT_FALSE(engine.input().buttonDown("Jump"));
    EXPECT_TRUE(engine.input().button("Jump"));
    ui.pointerUp(1, centreOf("Jump"));
    frame();
    EXPECT_FALSE(engine.input().button("Jump"));
}

// Holds are kept per pointer id, so the events of pointer 2 must leave the control held by pointer
// 1 alone.
TEST_F(HoldTest, AFingerHoldsRightWhileAnotherTapsJump) {
    ASSERT_TRUE(load(padScene()));
    ui.pointerDown(1, centreOf("Right"));
    frame();
    ui.pointerDown(2, centreOf("Jump"));
    frame();
    EXPECT_EQ(axis(), 1);
    EXPECT_TRUE(engine.input().buttonDown("Jump"));
    ui.pointerUp(2, centreOf("Jump"));
    frame();
    EXPECT_EQ(axis(), 1) << "lifting the jump finger leaves the move finger";
    EXPECT_FALSE(engine.input().button("Jump"));
    EXPECT_EQ(ui.held(1), object("Right").get<eng::HoldButton>());
    ui.pointerUp(1, centreOf("Right"));
    frame();
    EXPECT_EQ(axis(), 0);
}

// The button counts as held while at least one pointer is on it. A single flag cleared by the
// first release would drop the axis to 0 while the second finger is still down.
TEST_F(HoldTest, TwoFingersOnOneButtonHoldItUntilTheLastLetsGo) {
    ASSERT_TRUE(load(padScene()));
    ui.pointerDown(1, centreOf("Left"));
    ui.pointerDown(2, centreOf("Left"));
    frame();
    ui.pointerUp(1, centreOf("Left"));
    frame();
    EXPECT_EQ(axis(), -1);
    ui.pointerUp(2, centreOf("Left"));
    frame();
    EXPECT_EQ(axis(), 0);
}

TEST_F(HoldTest, BothDirectionsAtOnceCancelOut) {
    ASSERT_TRUE(load(padScene()));
    ui.pointerDown(1, centreOf("Left"));
    ui.pointerDown(2, centreOf("Right"));
    frame();
    // The contributions are added up: -1 from Left and 1 from Right give 0, whichever was pressed
    // first.
    EXPECT_EQ(axis(), 0);
}

TEST_F(HoldTest, DeactivatingRemovingOrUnloadingEndsTheHold) {
    enum End { Deactivate, NotInteractable, Remove, Unload };
    for (End end : {Deactivate, NotInteractable, Remove, Unload}) {
        // Every round needs a new scene, since the one before it hid, switched off, destroyed or
        // unloaded the buttons.
        ASSERT_TRUE(load(padScene()));
        ui.pointerDown(1, centreOf("Right"));
        ui.pointerDown(2, centreOf("Jump"));
        frame();
        ASSERT_EQ(axis(), 1);
        switch (end) {
            // The canvas is switched off, not the buttons, so the hold must also end when a parent
            // becomes inactive.
            case Deactivate: object("Canvas").setActive(false); break;
            case NotInteractable:
                object("Right").get<eng::HoldButton>()->interactable = false;
                object("Jump").get<eng::JumpButton>()->interactable = false;
                break;
            case Remove:
                engine.world().destroyNow(object("Right").ref());
                engine.world().destroyNow(object("Jump").ref());
                break;
            case Unload: ASSERT_TRUE(load(json{{"objects", json::array()}})); break;
        }
        frame();
        EXPECT_EQ(axis(), 0) << end;
        EXPECT_FALSE(engine.input().button("Jump")) << end;
        // The pointer must let go of its control too, not just stop feeding the axis: after Remove
        // or Unload that control no longer exists.
        EXPECT_EQ(ui.held(1), nullptr) << end;
        // Coming up later on a fresh scene does nothing odd.
        ui.pointerUp(1, {0, 0});
        ui.pointerUp(2, {0, 0});
        frame();
    }
}

// pressObject() takes the pointer id from the caller, and the same id must be handed back to end
// the hold. An id such as 100 stays clear of those used for fingers in these tests.
TEST_F(HoldTest, ScriptPressAndReleaseHoldAButton) {
    ASSERT_TRUE(load(padScene()));
    ASSERT_TRUE(ui.pressObject(object("Left").ref(), 100));
    frame();
    EXPECT_EQ(axis(), -1);
    ui.releasePointer(100);
    frame();
    EXPECT_EQ(axis(), 0);
}

}  // namespace
