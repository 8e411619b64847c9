// Engine core costs on a level-sized scene: loading it, running a frame, looking an object up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/trig.hpp"
#include "engine/engine.hpp"
#include "engine/reflect/reflect.hpp"

namespace {

using nlohmann::json;

/// Per-frame work like a game behaviour's: turn a little each frame.
struct Spinner : eng::Behaviour {
    ENG_BEHAVIOUR(Spinner)
    static void reflect(eng::ClassBuilder<Spinner>& c) {
        c.field("speed", &Spinner::speed).field("target", &Spinner::target);
    }
    float speed = 90;
    eng::Ref target;
    void onUpdate() override {
        auto& o = gameObject();
        o.setLocalRotation(o.localRotation() + speed * (1.0f / 60));
    }
};

/// Per-step work: drift with a velocity.
struct Drifter : eng::Behaviour {
    ENG_BEHAVIOUR(Drifter)
    static void reflect(eng::ClassBuilder<Drifter>& c) {
        c.field("velocity", &Drifter::velocity)
            .field("armed", &Drifter::armed)
            .field("label", &Drifter::label);
    }
    eng::Vec2 velocity{0.5f, 0};
    bool armed = true;
    std::string label;
    void onFixedUpdate() override {
        auto& o = gameObject();
        eng::Vec3 p = o.localPosition();
        o.setLocalPosition({p.x + velocity.x * 0.02f, p.y + velocity.y * 0.02f, p.z});
    }
};

// Appending rather than `"o" + std::to_string(n)`, which trips a false -Wrestrict in GCC 12 at -O3.
std::string numbered(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

/// 300 objects: 150 roots with one child each, every one with a per-frame and a per-step
/// behaviour; the last root alone carries the tag "goal".
json scene300() {
    json objects = json::array();
    for (int i = 0; i < 150; ++i) {
        auto object = [&](int n) {
            json o = {{"id", numbered("o", n)},
                      {"name", numbered("Object ", n)},
                      {"tag", n == 298 ? "goal" : (n % 3 ? "ground" : "wall")},
                      {"position", {n * 0.5, (n % 7) * 1.25, 0}},
                      {"scale", {1, 1}}};
            o["components"] = json::array(
                {{{"class", "Spinner"},
                  {"speed", 30 + n},
                  {"target", {{"ref", numbered("o", (n + 1) % 300)}}}},
                 {{"class", "Drifter"}, {"velocity", {0.1, -0.2}}, {"label", "piece"}}});
            return o;
        };
        json root = object(2 * i);
        root["children"] = json::array({object(2 * i + 1)});
        objects.push_back(root);
    }
    return {{"objects", objects}};
}

struct Fixture {
    eng::Engine engine;
    json doc = scene300();
    Fixture() {
        eng::Registry::instance().add<Spinner>();
        eng::Registry::instance().add<Drifter>();
        load();
    }
    void load() {
        std::vector<std::string> errors;
        if (!engine.loadSceneData(doc, "bench.json", 0, errors))
            throw std::runtime_error(errors.front());
    }
};

void BM_LoadScene300(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.engine.world().unloadScene();  // the old scene's removal is not part of the load
        state.ResumeTiming();
        f.load();
    }
    state.counters["objects"] = static_cast<double>(f.engine.world().liveCount());
}
BENCHMARK(BM_LoadScene300)->Unit(benchmark::kMicrosecond);

// Frames of 1/60 s: a fixed step in five frames of six, as the game runs.
void BM_Frame300(benchmark::State& state) {
    Fixture f;
    f.engine.frame(1.0f / 60);
    for (auto _ : state) f.engine.frame(1.0f / 60);
}
BENCHMARK(BM_Frame300)->Unit(benchmark::kMicrosecond);

// Frames of 0.02 s: exactly one fixed step every frame.
void BM_Frame300OneStepEach(benchmark::State& state) {
    Fixture f;
    f.engine.frame(0.02f);
    for (auto _ : state) f.engine.frame(0.02f);
}
BENCHMARK(BM_Frame300OneStepEach)->Unit(benchmark::kMicrosecond);

// The tagged object is the last but one of 300, so the lookup walks nearly all of them.
void BM_FindByTag300(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) benchmark::DoNotOptimize(f.engine.world().findByTag("goal"));
}
BENCHMARK(BM_FindByTag300)->Unit(benchmark::kNanosecond);

void BM_FindByName300(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) benchmark::DoNotOptimize(f.engine.world().findByName("Object 298"));
}
BENCHMARK(BM_FindByName300)->Unit(benchmark::kNanosecond);

// A transform's turn: the engine's own sine and cosine (the same bits on every build) against
// the C library's, over angles a level uses.
template <bool Ours>
void BM_SinCos(benchmark::State& state) {
    float a = 0.1f, sum = 0;
    for (auto _ : state) {
        float s, c;
        if constexpr (Ours) {
            eng::trig::sincos(a, s, c);
        } else {
            s = std::sin(a);
            c = std::cos(a);
        }
        sum += s + c;
        a += 0.37f;
        if (a > 7) a -= 14;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK_TEMPLATE(BM_SinCos, true)->Name("BM_SinCosOurs")->Unit(benchmark::kNanosecond);
BENCHMARK_TEMPLATE(BM_SinCos, false)->Name("BM_SinCosCLibrary")->Unit(benchmark::kNanosecond);

}  // namespace
