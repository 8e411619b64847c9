/*
 * Gives the physics tests an engine whose physics system they step themselves, and objects that
 * remember what physics told them. object() puts a Recorder on everything it makes, box() and
 * body() add a collider or a body to it, and events() and count() read the record back after
 * step(). floor() and crate() are built from these same helpers, so their reports can be read too.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"

namespace phys_test {

using eng::GameObject;
using eng::Ref;
using eng::Vec2;

/// Writes down every physics report its object gets, as "<handler> <other name>".
class Recorder : public eng::Behaviour {
    ENG_BEHAVIOUR(Recorder)
public:
    static void reflect(eng::ClassBuilder<Recorder>&) {}
    std::vector<std::string> events;

    // The first words are the record's own and not the handler names: onZoneStay writes
    // "occupied", onZoneExit writes "left". Tests compare whole strings, so a changed word breaks
    // them.
    void onContactStay(GameObject& o) override { events.push_back("stay " + o.name()); }
    void onContactEnd(GameObject& o) override { events.push_back("end " + o.name()); }
    void onZoneEnter(GameObject& o) override { events.push_back("enter " + o.name()); }
    void onZoneStay(GameObject& o) override { events.push_back("occupied " + o.name()); }
    void onZoneExit(GameObject& o) override { events.push_back("left " + o.name()); }

    int count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

/// An engine with the physics classes and system, stepped by hand at 50 Hz.
class PhysicsTest : public ::testing::Test {
protected:
    // Must stay above physics, which is constructed from it; members are built in the order they
    // are declared.
    eng::Engine engine;
    eng::PhysicsSystem physics{engine};

    PhysicsTest() {
        eng::registerPhysicsClasses();
        engine.addSystem(&physics);
    }

    eng::World& world() { return engine.world(); }

    // Calls the physics system directly and not through engine.frame(), so a test knows the exact
    // number of steps: 50 are one second.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) physics.fixedStep(0.02f);
    }

    Ref object(const std::string& name, Vec2 pos) {
        Ref r = world().create(name);
        r->setPosition(pos);
        r->add<Recorder>();
        return r;
    }

    eng::BoxCollider2D& box(Ref o, Vec2 size, bool trigger = false) {
        auto& c = o->add<eng::BoxCollider2D>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }

    eng::Rigidbody2D& body(Ref o, float gravityScale = 1) {
        auto& rb = o->add<eng::Rigidbody2D>();
        rb.gravityScale = gravityScale;
        return rb;
    }

    /// A 10 x 1 static floor whose top is at y = 0.
    Ref floor() {
        Ref f = object("floor", {0, -0.5f});
        box(f, {10, 1});
        return f;
    }

    /// A dynamic 1 x 1 crate resting on the floor.
    Ref crate(Vec2 pos = {0, 0.5f}) {
        Ref c = object("crate", pos);
        box(c, {1, 1});
        body(c);
        return c;
    }

    // Works only on objects that carry a Recorder, such as those object() makes.
    static std::vector<std::string>& events(Ref o) { return o->get<Recorder>()->events; }
    static int count(Ref o, const std::string& e) { return o->get<Recorder>()->count(e); }
};

}  // namespace phys_test
