#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "engine/reflect/reflect.hpp"
#include "tests/support/load_scene.hpp"

namespace coretest {

/// Every handler call the probes see, as "object.handler", in order.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

/// Records its handlers; a test may hook any of them.
struct Probe : eng::Behaviour {
    ENG_BEHAVIOUR(Probe)
    static void reflect(eng::ClassBuilder<Probe>& c) {
        c.field("value", &Probe::value).field("other", &Probe::other).op("Poke", &Probe::Poke);
    }

    int value = 0;
    eng::Ref other;
    std::function<void(Probe&)> created, started, updated, stepped, destroyed;

    void note(const char* what) const { journal().push_back(gameObject().name() + "." + what); }
    void onCreate() override { run("create", created); }
    void onStart() override { run("start", started); }
    void onUpdate() override { run("update", updated); }
    void onFixedUpdate() override { run("step", stepped); }
    void onDestroy() override { run("destroy", destroyed); }
    void Poke() { note("poke"); }

private:
    void run(const char* what, const std::function<void(Probe&)>& hook) {
        note(what);
        if (hook) hook(*this);
    }
};

/// Hooks that every Probe created from a file picks up in its creation handler (tests cannot
/// reach a loaded behaviour before that runs).
struct ProbeHooks {
    static inline std::function<void(Probe&)> onCreate;
};

/// A Probe whose creation handler runs the shared hook: for code that must run while loading.
struct HookedProbe : Probe {
    ENG_BEHAVIOUR(HookedProbe)
    static void reflect(eng::ClassBuilder<HookedProbe>& c) { c.base<Probe>(); }
    void onCreate() override {
        Probe::onCreate();
        if (ProbeHooks::onCreate) ProbeHooks::onCreate(*this);
    }
};

/// A fresh engine per test with scenes given as JSON text.
class CoreTest : public testing::Test {
public:
    explicit CoreTest(eng::EngineConfig config = {}) : engine(std::move(config)) {
        eng::Registry::instance().add<Probe>();
        eng::Registry::instance().add<HookedProbe>();
        journal().clear();
        ProbeHooks::onCreate = nullptr;
        eng::Log::instance().clear();
    }
    ~CoreTest() override { ProbeHooks::onCreate = nullptr; }

    [[nodiscard]] testing::AssertionResult load(std::string_view sceneJson,
                                                std::vector<std::string>* errors = nullptr) {
        return testsupport::loadScene(engine, nlohmann::json::parse(sceneJson), errors);
    }
    void frame(float dt = 1.0f / 60) { engine.frame(dt); }

    eng::World& world() { return engine.world(); }
    eng::Ref find(const char* name) { return world().findByName(name); }
    /// A scene object with a Probe.
    Probe& probe(const char* name, eng::Ref parent = {}) {
        eng::Ref r = world().create(name, eng::Realm::Scene, parent);
        return r->add<Probe>();
    }
    /// Journal lines that end with `.handler`, in order.
    static std::vector<std::string> calls(const std::string& handler) {
        std::vector<std::string> out;
        std::string suffix = "." + handler;
        for (auto& l : journal())
            if (l.size() > suffix.size() && l.ends_with(suffix)) out.push_back(l);
        return out;
    }
    static bool logged(const std::string& part) {
        for (auto& l : eng::Log::instance().lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }

    eng::Engine engine;
};

}  // namespace coretest
