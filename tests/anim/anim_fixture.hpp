#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/anim.hpp"
#include "engine/engine.hpp"
#include "tests/support/load_scene.hpp"

// Stand-ins for the render and physics behaviours an animator drives in the game.
struct TestSprite : eng::Behaviour {
    ENG_BEHAVIOUR(TestSprite)
    static void reflect(eng::ClassBuilder<TestSprite>& c) {
        c.field("colour", &TestSprite::colour)
            .field("fade", &TestSprite::fade)
            .field("offset", &TestSprite::offset)
            .field("pivot", &TestSprite::pivot)
            .field("flipX", &TestSprite::flipX)
            .field("frame", &TestSprite::frame);
    }
    eng::Colour colour;
    float fade = 0;
    eng::Vec2 offset;
    eng::Vec3 pivot;
    bool flipX = false;
    int frame = 0;
};

struct TestCollider : eng::Behaviour {
    ENG_BEHAVIOUR(TestCollider)
    static void reflect(eng::ClassBuilder<TestCollider>&) {}
};

/// An engine with the animation system, scenes loaded from JSON given in the test.
class AnimTest : public testing::Test {
public:
    explicit AnimTest(eng::EngineConfig config = {}) : engine(std::move(config)) {
        eng::registerAnimClasses();
        eng::Registry::instance().add<TestSprite>();
        eng::Registry::instance().add<TestCollider>();
        engine.addSystem(&anim);
        eng::Log::instance().clear();
    }

    [[nodiscard]] testing::AssertionResult load(const nlohmann::json& scene,
                                                std::vector<std::string>* errors = nullptr) {
        return testsupport::loadScene(engine, scene, errors);
    }

    /// Runs frames of 0.05 s for `seconds` of game time.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.05f + 0.5f); ++i) engine.frame(0.05f);
    }

    eng::GameObject& object(const char* name) { return *engine.world().findByName(name); }
    eng::Animator& animator(const char* name) { return *object(name).get<eng::Animator>(); }
    int errorLines() const {
        int n = 0;
        for (auto& l : eng::Log::instance().lines()) n += l.level == eng::LogLevel::Error;
        return n;
    }

    eng::Engine engine;
    eng::AnimSystem anim{engine};
};

/// A scene with one object carrying an animator and the given extra keys.
inline nlohmann::json sceneWith(const nlohmann::json& object) {
    return {{"objects", {object}}};
}

/// The door: "dooropen" slides its leaf up and switches its collider off; false closes it.
/// `answerCall` adds the transition that lets a trigger call named "dooropen" open it too.
inline nlohmann::json doorObject(bool answerCall) {
    nlohmann::json transitions = nlohmann::json::parse(R"([
        {"from": "Closed", "to": "Open", "when": {"dooropen": true}},
        {"from": "Open", "to": "Closed", "when": {"dooropen": false}}
    ])");
    if (answerCall)
        transitions.push_back(nlohmann::json::parse(R"({"from": "Closed", "to": "Open",
            "trigger": "dooropen", "set": {"dooropen": true}})"));
    nlohmann::json door = nlohmann::json::parse(R"({
        "name": "Door",
        "components": [
            {"class": "TestCollider"},
            {"class": "Animator", "controller": {
                "parameters": {"dooropen": "bool"},
                "default": "Closed",
                "states": {
                    "Closed": {"duration": 0.4, "easing": "smooth",
                               "self": {"TestCollider.enabled": true},
                               "children": {"Leaf": {"position": [0, 0]}}},
                    "Open": {"duration": 0.4, "easing": "smooth",
                             "self": {"TestCollider.enabled": false},
                             "children": {"Leaf": {"position": [0, 2.5]}}}
                }}}
        ],
        "children": [{"name": "Leaf"}]
    })");
    door["components"][1]["controller"]["transitions"] = transitions;
    return door;
}
