#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/engine.hpp"
#include "tests/support/load_scene.hpp"

/// A flat clip lasting `seconds` (its sound does not matter for play state).
inline eng::AudioClip testClip(const std::string& name, float seconds, int rate = 1000) {
    eng::AudioClip c;
    c.name = name;
    c.rate = rate;
    c.samples.assign(static_cast<std::size_t>(seconds * static_cast<float>(rate) + 0.5f), 0.25f);
    return c;
}

/// An engine with a silent audio system and two test clips: "beep" (0.1 s) and "long" (1 s).
class AudioTest : public testing::Test {
public:
    AudioTest() {
        eng::registerAudioClasses();
        engine.addSystem(&audio);
        audio.clips().add(testClip("beep", 0.1f));
        audio.clips().add(testClip("long", 1.0f));
        eng::Log::instance().clear();
    }

    /// One object named `name` holding an audio source with these fields.
    static nlohmann::json sourceObject(const std::string& name, nlohmann::json fields) {
        fields["class"] = "AudioSource";
        return {{"id", name}, {"name", name}, {"components", {fields}}};
    }
    /// Loads a scene of these objects.
    [[nodiscard]] testing::AssertionResult load(const nlohmann::json& objects,
                                                std::vector<std::string>* errors = nullptr) {
        return testsupport::loadScene(engine, {{"objects", objects}}, errors);
    }
    eng::AudioSource& source(const std::string& name) {
        eng::GameObject* o = engine.world().findByName(name).get();
        EXPECT_NE(o, nullptr) << name;
        return *o->get<eng::AudioSource>();
    }
    /// The inspectable `playing` field, as the script runner reads it.
    static std::string playingField(eng::AudioSource& s) {
        const eng::FieldInfo* f = s.classInfo().field("playing");
        return f ? eng::fieldText(*f, f->addr(&s)) : "<no field>";
    }
    /// Frames of `dt` seconds of real time for `seconds`.
    void run(float seconds, float dt = 1.0f / 60.0f) {
        for (float t = 0; t < seconds; t += dt) engine.frame(dt);
    }
    std::vector<std::string> sounding() {
        std::vector<std::string> names;
        for (const auto& p : audio.silentBackend()->sounding()) names.push_back(p.clip);
        return names;
    }

    eng::Engine engine;
    eng::AudioSystem audio{engine};
};
