// One physics step of a level-sized world: 100 static colliders, 10 zones, 5 dynamic bodies.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"

namespace {

using eng::Ref;
using eng::Vec2;

// Counts what it hears, so the reports cost what a small game handler costs.
class Listener : public eng::Behaviour {
    ENG_BEHAVIOUR(Listener)
public:
    static void reflect(eng::ClassBuilder<Listener>&) {}
    int heard = 0;
    void onContactStay(eng::GameObject&) override { ++heard; }
    void onContactEnd(eng::GameObject&) override { ++heard; }
    void onZoneEnter(eng::GameObject&) override { ++heard; }
    void onZoneStay(eng::GameObject&) override { ++heard; }
    void onZoneExit(eng::GameObject&) override { ++heard; }
};

// One level for each benchmark run: the engine is declared before the physics system because the
// system is constructed from it.
struct Level {
    eng::Engine engine;
    eng::PhysicsSystem physics{engine};
    std::vector<eng::Rigidbody2D*> walkers;
    Ref spikes;

    Level() {
        eng::registerPhysicsClasses();
        engine.addSystem(&physics);
        eng::World& w = engine.world();
        // A tile gets a collider but no Rigidbody2D, which is what makes it static.
        auto solid = [&](Vec2 at, Vec2 size) {
            Ref r = w.create("tile");
            r->setPosition(at);
            r->add<eng::BoxCollider2D>().size = size;
            return r;
        };
        // 60 floor tiles, 20 wall tiles, 20 floating platforms (the spikes are one of them).
        for (int i = 0; i < 60; ++i) solid({i - 30.0f, -0.5f}, {1, 1});
        for (int i = 0; i < 10; ++i) solid({-30.5f, i + 0.5f}, {1, 1});
        for (int i = 0; i < 10; ++i) solid({29.5f, i + 0.5f}, {1, 1});
        // Centres run from x = -27 to 27, three apart, at heights 4, 5 and 6 in turn.
        for (int i = 0; i < 19; ++i) solid({i * 3 - 27.0f, 4.0f + (i % 3)}, {2, 0.3f});
        spikes = solid({0, 8}, {1, 0.5f});
        for (int i = 0; i < 10; ++i) {
            Ref z = w.create("zone");
            // Zones are 4 wide and 6 apart, leaving gaps of 2, so walking 4 units takes a walker
            // across zone edges.
            z->setPosition(Vec2{i * 6 - 27.0f, 1});
            auto& c = z->add<eng::BoxCollider2D>();
            c.size = {4, 2};
            c.isTrigger = true;
            z->add<Listener>();
        }
        for (int i = 0; i < 5; ++i) {
            Ref h = w.create("walker");
            h->setPosition(Vec2{i * 11 - 22.0f, 0.5f});
            auto& cap = h->add<eng::CapsuleCollider2D>();
            cap.size = {0.5f, 1};
            cap.friction = 0;
            auto& rb = h->add<eng::Rigidbody2D>();
            rb.freezeRotation = true;
            h->add<Listener>();
            // The pointer is kept for walk(), so the component must stay at this address while the
            // level lives.
            walkers.push_back(&rb);
        }
        // Two simulated seconds let the walkers settle before any timing starts; the resting
        // benchmark relies on it.
        for (int i = 0; i < 100; ++i) physics.fixedStep(0.02f);
    }

    // Direction flips every 100 steps: at 2 units a second and 0.02 s a step, a walker goes 4
    // units right, then 4 back, so it never reaches the walls. The vertical speed is passed
    // through so that falling and landing stay with the physics.
    void walk(int step) {
        float vx = (step / 100) % 2 ? -2.0f : 2.0f;
        for (auto* rb : walkers) rb->setVelocity({vx, rb->velocity().y});
    }
};

// Walkers cross tiles and zones; the spikes are written to every step.
void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    int step = 0;
    for (auto _ : state) {
        level.walk(step++);
        // Moves x by 0.01 a step, up to 1.99, then back to 0.
        level.spikes->setPosition(Vec2{static_cast<float>(step % 200) * 0.01f, 8});
        level.physics.fixedStep(0.02f);
    }
    state.counters["bodies"] = static_cast<double>(level.physics.bodyCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// Everything at rest: the floor of the cost.
void BM_PhysicsStepResting(benchmark::State& state) {
    Level level;
    // Without walk() or a moved tile, nothing here disturbs the settled level.
    for (auto _ : state) level.physics.fixedStep(0.02f);
}
BENCHMARK(BM_PhysicsStepResting)->Unit(benchmark::kMicrosecond);

}  // namespace
