// The axis-driving touch button: response and return speeds, instant speeds, run-time adding.
#include <cmath>

#include "ui_fixture.hpp"

using nlohmann::json;

namespace {

// Gives each test a canvas with one object, Pad, whose AxisTouchButton is added after the scene
// has loaded. The tests press and release it through `ui`, let time pass with frame(dt), and read
// the result back from the input axis.
class AxisTouchTest : public UiTest {
public:
    void SetUp() override {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can use `pad`
        // without a null check.
        ASSERT_TRUE(load(canvasScene({element("Pad", {})})));
        pad = &object("Pad").add<eng::AxisTouchButton>();
    }
    eng::AxisTouchButton* pad = nullptr;
};

struct SpeedCase {
    // Speeds are in axis units per second: a response of 3 moves the value by 0.15 in one frame of
    // 0.05 s.
    float axisValue, response, returning;
    int heldFrames, releasedFrames;  // frames of 0.05 s
    float whileHeld, afterRelease;   // axis after the held frames / after the released ones
};

TEST_F(AxisTouchTest, TheAxisMovesAtMostSpeedTimesFrameTime) {
    std::vector<SpeedCase> cases = {
        {1, 3, 3, 1, 1, 0.15f, 0},         // one frame each way
        {1, 3, 3, 4, 2, 0.6f, 0.3f},       // partly back
        {1, 3, 3, 10, 0, 1, 1},            // reaches the value and stays
        {-1, 2, 1, 5, 2, -0.5f, -0.4f},    // left, slower return
        {0.5f, 3, 3, 10, 1, 0.5f, 0.35f},  // a half value
        {1, 1e15f, 1e15f, 1, 1, 1, 0},     // at once, both ways
        {1, 1e15f, 3, 1, 1, 1, 0.85f},     // instant press, eased return
        {1, 0, 3, 5, 0, 0, 0},             // no response at all
    };
    for (auto& c : cases) {
        pad->axisValue = c.axisValue;
        pad->responseSpeed = c.response;
        pad->returnToCenterSpeed = c.returning;
        ASSERT_TRUE(ui.pressObject(object("Pad").ref(), 1));
        // Four frames at speed 3 give 4 × 0.15 = 0.6. Ten would give 1.5, but the value stops at
        // axisValue.
        for (int i = 0; i < c.heldFrames; ++i) frame(0.05f);
        EXPECT_NEAR(axis(), c.whileHeld, 1e-4) << c.response << " held " << c.heldFrames;
        ui.releasePointer(1);
        // Letting go changes nothing until a frame runs, so the case with 0 released frames still
        // expects 1.
        for (int i = 0; i < c.releasedFrames; ++i) frame(0.05f);
        EXPECT_NEAR(axis(), c.afterRelease, 1e-4)
            << c.returning << " released " << c.releasedFrames;
        // Let it settle before the next case.
        pad->returnToCenterSpeed = 1e15f;
        frame(0.05f);
        // The expected numbers count from 0: a leftover of 0.3 would turn the first frame's 0.15
        // into 0.45.
        ASSERT_EQ(axis(), 0);
    }
}

TEST_F(AxisTouchTest, InstantSpeedsStayFiniteWhateverTheFrameTime) {
    pad->responseSpeed = pad->returnToCenterSpeed = 1e15f;
    // With a frame time of 0, speed times time is 0 as well, yet the value must still arrive. An
    // instant speed therefore can't rest on that product alone.
    for (float dt : {0.0f, 1e-6f, 0.05f}) {
        ui.pressObject(object("Pad").ref(), 1);
        frame(dt);
        EXPECT_EQ(axis(), 1) << dt;
        EXPECT_EQ(pad->value(), 1) << dt;
        ui.releasePointer(1);
        frame(dt);
        EXPECT_EQ(axis(), 0) << dt;
        EXPECT_EQ(pad->value(), 0) << dt;
    }
    pad->responseSpeed = std::nanf("");
    ui.pressObject(object("Pad").ref(), 1);
    frame(0.05f);
    EXPECT_EQ(pad->value(), 0) << "a NaN speed does not move it";
    // A frame far longer than the clock ever hands out still lands exactly on the value.
    pad->responseSpeed = 3;
    // Pointer 1 has held Pad since the NaN check, so the value still has 1 to move to.
    EXPECT_TRUE(pad->step(1e30f));
    EXPECT_EQ(pad->value(), 1);
}

// No speeds are set here, so the numbers pin the defaults: 0.3 per 0.1 s is 3 per second in both
// directions.
TEST_F(AxisTouchTest, PointerTouchDrivesItAndATouchElsewhereDoesNot) {
    ui.pointerDown(1, centreOf("Pad"));
    frame(0.1f);
    EXPECT_NEAR(axis(), 0.3f, 1e-4);
    ui.pointerDown(2, {5, 5});
    ui.pointerUp(2, {5, 5});
    frame(0.1f);
    EXPECT_NEAR(axis(), 0.6f, 1e-4);
    ui.pointerUp(1, centreOf("Pad"));
    frame(0.1f);
    EXPECT_NEAR(axis(), 0.3f, 1e-4);
}

TEST_F(AxisTouchTest, DeactivatingWhileHeldOrReturningClearsAtOnce) {
    eng::GameObject& obj = object("Pad");
    // The axis stands at 0.3 when held, and at 0.3 - 0.15 = 0.15 when already returning. Both must
    // drop to 0 in one frame instead of easing back.
    for (bool held : {true, false}) {
        ui.pressObject(obj.ref(), 1);
        frame(0.1f);
        if (!held) {
            ui.releasePointer(1);
            frame(0.05f);
        }
        ASSERT_GT(axis(), 0);
        obj.setActive(false);
        frame(0.05f);
        EXPECT_EQ(axis(), 0) << held;
        EXPECT_EQ(pad->value(), 0) << held;
        EXPECT_FALSE(pad->pressed()) << held;
        obj.setActive(true);
        ui.releasePointer(1);
        frame(0.05f);
        EXPECT_EQ(axis(), 0) << held;
    }
}

TEST_F(AxisTouchTest, RemovingItClearsItsAxis) {
    ui.pressObject(object("Pad").ref(), 1);
    frame(0.1f);
    // `pad` goes away with its object, so from here on the test reads the axis alone.
    engine.world().destroyNow(object("Pad").ref());
    frame(0.05f);
    EXPECT_EQ(axis(), 0);
}

TEST_F(AxisTouchTest, ItsFieldsLoadFromSceneData) {
    ASSERT_TRUE(load(canvasScene({element("Pad", {{{"class", "AxisTouchButton"},
                                                   {"axisName", "Vertical"},
                                                   {"axisValue", -1},
                                                   {"responseSpeed", 1e15},
                                                   {"returnToCenterSpeed", 2}}})})));
    ui.pointerDown(1, centreOf("Pad"));
    frame(0.05f);
    // The return speed of 2 then takes 0.1 off in one frame, which leaves -0.9.
    EXPECT_EQ(axis("Vertical"), -1);
    EXPECT_EQ(axis("Horizontal"), 0);
    ui.pointerUp(1, centreOf("Pad"));
    frame(0.05f);
    EXPECT_NEAR(axis("Vertical"), -0.9f, 1e-4);
}

}  // namespace
