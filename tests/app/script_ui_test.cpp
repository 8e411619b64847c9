/*
 * Runs short scripts through the real parser, engine and UI system, then checks the result code,
 * the printed text and the input state. SetUp builds a scene with a working button, a locked one,
 * a hold button and an inactive panel over the hold button. Pointer commands go through the
 * devices made from that engine, so they meet the same hit test as real touches. Level counts show
 * whether a button's operation ran, and the Horizontal axis shows whether the hold button is down.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/script_run.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"
#include "script_fixture.hpp"

using namespace app::script;

namespace {

// The runner against the real UI layer and screenshot renderer.
class ScriptUi : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::instance().clear();
        scripttest::registerClasses();
        eng::registerUiClasses();
        eng::EngineConfig config;
        config.assets = PAPERDOOR_TEST_DATA "/script";
        engine = std::make_unique<eng::Engine>(config);
        engine->makeSystem<eng::UiSystem>(*engine);
        auto scene = nlohmann::json::parse(R"({"objects": [
            {"id": "gm", "name": "GameManager", "components": [{"class": "GameManager"}]},
            {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
                {"name": "Play", "position": [-300, 0], "components": [
                    {"class": "UiRect", "size": [200, 80]},
                    {"class": "Button", "targets": [{"ref": "gm"}], "ops": ["NextLevel"]}]},
                {"name": "Locked", "components": [{"class": "UiRect", "size": [200, 80]},
                    {"class": "Button", "interactable": false,
                    "targets": [{"ref": "gm"}], "ops": ["NextLevel"]}]},
                {"name": "Right", "position": [300, 0], "components": [
                    {"class": "UiRect", "size": [200, 80]},
                    {"class": "HoldButton", "value": 1}]},
                {"name": "Cover", "position": [300, 0], "active": false, "components": [
                    {"class": "UiRect", "size": [50, 50]}, {"class": "Image"}]}
            ]}
        ]})");
        std::vector<std::string> errors;
        // Stops the setup if the scene does not load; the empty check keeps the message from
        // indexing an empty error list.
        ASSERT_TRUE(engine->loadSceneData(scene, "ui.json", 0, errors))
            << (errors.empty() ? "" : errors[0]);
        devices = engineDevices(*engine);
    }
    void TearDown() override {
        // The devices were built from the engine, so they go first. The engine itself lives until
        // the fixture is destroyed, and clearing the static pointer keeps the next test from
        // seeing this scene's object.
        devices.reset();
        scripttest::GameManager::Instance = nullptr;
    }

    // Clears err but not out, so errors belong to the latest run while printed text adds up across
    // runs within a test.
    int run(const std::string& text) {
        err.str("");
        return scripttest::runText(*engine, *devices, text, out, err);
    }

    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<Devices> devices;
    std::ostringstream out, err;
};

TEST_F(ScriptUi, ClickRunsTheButtonsOperationWhenThePointerComesUp) {
    // A click spans two frames: after the first the level is still 0, and after the second the
    // pointer is up and the operation has run.
    EXPECT_EQ(run("click Play\nframes 1\nexpect level 0\nframes 1\nexpect level 1\n"
                  "click Play\nframes 2\nexpect level 2"),
              Held)
        << err.str();
}

TEST_F(ScriptUi, AClickWhereSomethingElseTakesThePointerFails) {
    EXPECT_EQ(run("click Locked\nframes 3"), Failed);
    EXPECT_EQ(err.str(),
              "t.pds:1: expected a pointer at 640 360 to reach Locked, got Locked (takes no "
              "touches)\n");
    // Child 3 is Cover, a later sibling centred on the same point as Right. Its 50 by 50 area is
    // enough to block the press, which aims at Right's centre, 640 + 300 = 940.
    engine->world().findByName("Canvas")->child(3)->setActive(true);
    EXPECT_EQ(run("press Right"), Failed);
    EXPECT_EQ(err.str(),
              "t.pds:1: expected a pointer at 940 360 to reach Right, got Cover (a panel that "
              "blocks pointers)\n");
    EXPECT_EQ(run("frames 2\nexpect level 0"), Held) << "nothing was clicked";
    EXPECT_FLOAT_EQ(engine->input().axis("Horizontal"), 0);
}

TEST_F(ScriptUi, TapsAndTouchesGoThroughTheHitTest) {
    // Unlike click, tap takes bare coordinates and does not fail when it lands on the locked
    // button or on empty space; the level just stays at 1. Touch 7 is never lifted, so the axis
    // still reads 1 afterwards.
    EXPECT_EQ(run("tap 340 360\nframes 2\nexpect level 1\ntap 640 360\ntap 5 5\nframes 2\n"
                  "expect level 1\ntouch down 7 940 360\nframes 1\nprint rect Right"),
              Held)
        << err.str();
    EXPECT_EQ(out.str(), "840 320 200 80\n");
    EXPECT_FLOAT_EQ(engine->input().axis("Horizontal"), 1);
    EXPECT_EQ(run("touch up 7\nframes 1"), CannotRun) << "each run parses on its own";
}

TEST_F(ScriptUi, TheWindowOptionShapesTheScreen) {
    // The scale of a half puts Right's centre at 320 + 150 = 470 and halves its size to 100 by 40,
    // so its left edge is 470 - 50 = 420.
    devices->setWindow(640, 480);
    EXPECT_EQ(run("print rect Right\nclick Play\nframes 2\nexpect level 1"), Held) << err.str();
    // 640 × 480: the canvas scales by a half and grows taller; its centre is the window's.
    EXPECT_EQ(out.str(), "420 220 100 40\n");
}

TEST_F(ScriptUi, PressHoldsTheControl) {
    ASSERT_EQ(run("press Right\nframes 3"), Held) << err.str();
    EXPECT_FLOAT_EQ(engine->input().axis("Horizontal"), 1);
}

TEST_F(ScriptUi, ReleaseLetsGo) {
    ASSERT_EQ(run("press Right\nframes 1\nrelease Right\nframes 1"), Held) << err.str();
    EXPECT_FLOAT_EQ(engine->input().axis("Horizontal"), 0);
}

TEST_F(ScriptUi, ScreenshotWritesAPng) {
    auto path = std::filesystem::temp_directory_path() / "paperdoor_script_shot.png";
    // Removes any file left by an earlier run, which could otherwise pass for a new screenshot.
    std::filesystem::remove(path);
    ASSERT_EQ(run("frames 1\nscreenshot " + path.string()), Held) << err.str();
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with a non-text byte followed by the letters PNG, so the comparison skips
    // the first byte.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::filesystem::remove(path);
}

// The devices use the engine's own UI system and never make one of their own.
TEST(ScriptDevices, AnEngineWithoutAUiTakesNoPointers) {
    eng::Engine engine;
    auto devices = engineDevices(engine);
    EXPECT_FALSE(devices->pointer(Devices::Pointer::Down, 1, {10, 10}));
    EXPECT_EQ(engine.system<eng::UiSystem>(), nullptr);
}

}  // namespace
