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
                {"name": "Play", "components": [
                    {"class": "Button", "targets": [{"ref": "gm"}], "ops": ["NextLevel"]}]},
                {"name": "Locked", "components": [{"class": "Button", "interactable": false,
                    "targets": [{"ref": "gm"}], "ops": ["NextLevel"]}]},
                {"name": "Right", "components": [{"class": "HoldButton", "value": 1}]}
            ]}
        ]})");
        std::vector<std::string> errors;
        ASSERT_TRUE(engine->loadSceneData(scene, "ui.json", 0, errors))
            << (errors.empty() ? "" : errors[0]);
        devices = engineDevices(*engine);
    }
    void TearDown() override {
        devices.reset();
        scripttest::GameManager::Instance = nullptr;
    }

    int run(const std::string& text) {
        err.str("");
        return scripttest::runText(*engine, *devices, text, out, err);
    }

    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<Devices> devices;
    std::ostringstream out, err;
};

TEST_F(ScriptUi, ClickRunsTheButtonsOperationWhenThePointerComesUp) {
    EXPECT_EQ(run("click Play\nframes 1\nexpect level 0\nframes 1\nexpect level 1\n"
                  "click Play\nframes 2\nexpect level 2"),
              Held)
        << err.str();
}

TEST_F(ScriptUi, AButtonThatTakesNoTouchesIgnoresTheClick) {
    EXPECT_EQ(run("click Locked\nframes 3\nexpect level 0"), Held) << err.str();
    EXPECT_EQ(err.str(), "t.pds:1: note: Locked takes no touches; nothing happens\n");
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
    std::filesystem::remove(path);
    ASSERT_EQ(run("frames 1\nscreenshot " + path.string()), Held) << err.str();
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::filesystem::remove(path);
}

// The devices use the engine's own UI system and never make one of their own.
TEST(ScriptDevices, AnEngineWithoutAUiTakesNoPointers) {
    eng::Engine engine;
    auto devices = engineDevices(engine);
    eng::Ref o = engine.world().create("Button");
    EXPECT_EQ(devices->pressPointer(o, 1), Devices::Press::NoUi);
    EXPECT_EQ(engine.system<eng::UiSystem>(), nullptr);
}

}  // namespace
