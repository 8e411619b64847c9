#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/load_scene.hpp"

/// Stand-in for a game behaviour with operations that buttons call; each call is recorded.
struct Recorder : eng::Behaviour {
    ENG_BEHAVIOUR(Recorder)
    static inline std::vector<std::string> calls;

    void record(const char* op) { calls.push_back(gameObject().name() + "." + op); }
    void A() { record("A"); }
    void B() { record("B"); }
    void Play() { record("Play"); }
    void Fail() { throw std::runtime_error("it broke"); }
    /// Removes the object named "Button" at once (an op that tears down its own menu).
    void RemoveButton() {
        record("RemoveButton");
        gameObject().world().destroyNow(gameObject().world().findByName("Button"));
    }

    static void reflect(eng::ClassBuilder<Recorder>& c) {
        c.op("A", &Recorder::A)
            .op("B", &Recorder::B)
            .op("Play", &Recorder::Play)
            .op("Fail", &Recorder::Fail)
            .op("RemoveButton", &Recorder::RemoveButton);
    }
};

/// An engine with the UI system and a 1280 × 720 window, scenes given as JSON in the test.
class UiTest : public testing::Test {
public:
    UiTest() : ui(engine) {
        eng::registerUiClasses();
        eng::Registry::instance().add<Recorder>();
        Recorder::calls.clear();
        eng::Log::instance().clear();
    }

    [[nodiscard]] testing::AssertionResult load(const nlohmann::json& scene,
                                                std::vector<std::string>* errors = nullptr) {
        return testsupport::loadScene(engine, scene, errors);
    }
    void frame(float dt = 1.0f / 60) { engine.frame(dt); }

    eng::GameObject& object(const char* name) {
        eng::GameObject* o = engine.world().findByName(name).get();
        if (!o) throw std::runtime_error(std::string("no object ") + name);
        return *o;
    }
    /// Window-pixel centre of an element.
    eng::Vec2 centreOf(const char* name) { return eng::screenRect(object(name)).centre(); }
    float axis(const char* name = "Horizontal") { return engine.input().axis(name); }

    eng::Engine engine;
    eng::UiSystem ui;
};

/// A canvas holding the given children.
inline nlohmann::json canvasScene(const std::vector<nlohmann::json>& children, int sortOrder = 0) {
    nlohmann::json canvas = nlohmann::json::object();
    canvas["name"] = "Canvas";
    canvas["components"] = nlohmann::json::array();
    canvas["components"].push_back({{"class", "Canvas"}, {"sortOrder", sortOrder}});
    canvas["children"] = children;
    nlohmann::json scene = nlohmann::json::object();
    scene["objects"] = nlohmann::json::array();
    scene["objects"].push_back(canvas);
    return scene;
}

/// A 100 × 100 element at `position` from the canvas centre with the given components.
inline nlohmann::json element(const char* name, const std::vector<nlohmann::json>& components,
                              eng::Vec2 position = {0, 0}) {
    nlohmann::json all = nlohmann::json::array();
    all.push_back(nlohmann::json::object({{"class", "UiRect"}, {"size", {100, 100}}}));
    for (auto& c : components) all.push_back(c);
    nlohmann::json e = nlohmann::json::object();
    e["name"] = name;
    e["position"] = {position.x, position.y};
    e["components"] = all;
    return e;
}
