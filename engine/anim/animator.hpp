#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/controller.hpp"
#include "engine/anim/track_run.hpp"
#include "engine/reflect/reflect.hpp"

namespace eng {

/// State machine over bool and trigger parameters; each state eases properties of its object
/// and of named children to targets (data format: assets/FORMAT.md, "Animator").
class Animator : public Behaviour {
    ENG_BEHAVIOUR(Animator)

    Animator() = default;
    /// A copy shares the parsed controller but starts afresh: default state, initial values.
    Animator(const Animator& o);

    static void reflect(ClassBuilder<Animator>& c) {
        c.field("controller", &Animator::controller)
            .field("unscaledTime", &Animator::unscaledTime)
            .field("state", &Animator::stateName_, Private);
    }

    JsonData controller;
    /// Runs on real time, so it still plays while the game's time scale is 0 (pause menus).
    bool unscaledTime = false;

    /// Parses and checks `controller`; code that fills `controller` itself calls this too.
    void prepare(std::vector<std::string>& problems) override;

    // Unknown names write one error line to the log and change nothing.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    /// Sets a trigger (or a bool's name that a transition listens to as a call); it stays set
    /// until a transition fires on it.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;
    bool hasParameter(std::string_view name) const;
    /// Enters a state at once, as a transition would.
    void play(std::string_view state);

    /// The current state's name (the default state before the first update).
    const std::string& currentState() const;
    /// True while the current state is still easing toward its targets.
    bool isInTransition() const;
    /// Seconds spent in the current state.
    float stateTime() const { return elapsed_; }

    /// One step of `dt` seconds: enter the default state on the first call, fire at most one
    /// transition, then ease the tracks. AnimSystem calls it every frame.
    void update(float dt);

private:
    int paramIndex(std::string_view name, const char* use) const;
    void enter(int state, bool snap);
    bool ended() const;
    bool conditionsHold(const TransitionSpec& t) const;
    void fire(const TransitionSpec& t);
    void advanceTracks();
    void complain(const std::string& what) const;

    std::shared_ptr<const ControllerSpec> spec_;
    std::vector<bool> values_;   // bool parameters by index
    std::vector<bool> pending_;  // trigger calls not yet consumed, by parameter index
    std::vector<TrackRun> runs_;
    std::string stateName_;
    int state_ = -1;
    float elapsed_ = 0;
    std::uint32_t entries_ = 0;  // counts state entries, to notice one made during a step
    bool settled_ = false;
};

}  // namespace eng
