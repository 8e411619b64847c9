/*
 * Runs a state machine that eases object properties toward each state's targets. prepare parses
 * the controller into a spec that copies share, and sizes values_ and pending_ to its parameters,
 * so one index serves all three. setBool and setTrigger only record their input; the next update
 * tests the transitions against it, fires at most one, adds the frame time and moves the tracks.
 * Each state change goes through enter, which restarts the clock and the track runs.
 */
#include "engine/anim/animator.hpp"

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"

namespace eng {

namespace {

float ease(Easing e, float p) {
    switch (e) {
        case Easing::Linear: return p;
        // Starts and ends slowly: p = 0.25 gives 0.0625 * 2.5 = 0.156, and p = 0.5 gives 0.5.
        case Easing::Smooth: return p * p * (3 - 2 * p);
        case Easing::Step: return p < 1 ? 0.0f : 1.0f;
    }
    return p;
}

// currentState returns a reference, so the empty name needs storage that outlives the call.
const std::string kNoState;

// Built by appending: GCC 12 at -O3 misreads `"'" + std::string(...)` as an overlapping copy.
std::string inQuotes(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '\'';
    out += s;
    out += '\'';
    return out;
}

// Frame times add up with rounding; a state that is 10 microseconds short has still ended.
constexpr float kEndSlack = 1e-5f;

}  // namespace

// state_ keeps its -1 and the runs stay empty, so the copy's first update enters the default state
// whatever state the source was in.
Animator::Animator(const Animator& o)
    : Behaviour(o), controller(o.controller), unscaledTime(o.unscaledTime), spec_(o.spec_) {
    if (!spec_) return;
    for (const ParamSpec& p : spec_->params) values_.push_back(p.initial);
    pending_.assign(spec_->params.size(), false);
    stateName_ = spec_->states[static_cast<std::size_t>(spec_->defaultState)].name;
}

// Everything is cleared before parsing, so after a failure spec_ is null: update does nothing and
// the setters log an error.
void Animator::prepare(std::vector<std::string>& problems) {
    spec_.reset();
    values_.clear();
    pending_.clear();
    runs_.clear();
    state_ = -1;
    elapsed_ = 0;
    if (!controller.value) {
        problems.push_back(
            "/controller: expected the controller data (parameters, states, "
            "default, transitions)");
        return;
    }
    spec_ = parseController(*controller.value, "/controller", problems);
    if (!spec_) return;
    for (const ParamSpec& p : spec_->params) values_.push_back(p.initial);
    pending_.assign(spec_->params.size(), false);
    // Lets currentState name the default state while state_ is still -1.
    stateName_ = spec_->states[static_cast<std::size_t>(spec_->defaultState)].name;
}

void Animator::complain(const std::string& what) const {
    GameObject* o = object().get();
    logError("Animator on " + inQuotes(o ? o->name() : std::string("?")) + ": " + what);
}

// Both failures are logged here and give -1, so callers just return.
int Animator::paramIndex(std::string_view name, const char* use) const {
    if (!spec_) {
        complain(std::string("no controller for ") + use + " " + inQuotes(name));
        return -1;
    }
    int i = spec_->param(name);
    if (i < 0) complain("unknown parameter " + inQuotes(name));
    return i;
}

void Animator::setBool(std::string_view name, bool value) {
    int i = paramIndex(name, "setBool");
    if (i < 0) return;
    if (spec_->params[static_cast<std::size_t>(i)].isTrigger)
        return complain(inQuotes(name) + " is a trigger, not a bool");
    values_[static_cast<std::size_t>(i)] = value;
}

bool Animator::getBool(std::string_view name) const {
    int i = paramIndex(name, "getBool");
    if (i < 0) return false;
    if (spec_->params[static_cast<std::size_t>(i)].isTrigger) {
        complain(inQuotes(name) + " is a trigger, not a bool");
        return false;
    }
    return values_[static_cast<std::size_t>(i)];
}

void Animator::setTrigger(std::string_view name) {
    int i = paramIndex(name, "setTrigger");
    if (i < 0) return;
    if (!spec_->params[static_cast<std::size_t>(i)].callable)
        return complain(inQuotes(name) + " is a bool and no transition takes it as a trigger");
    // Kept apart from values_, so calling a bool's name as a trigger leaves its value alone.
    pending_[static_cast<std::size_t>(i)] = true;
}

void Animator::resetTrigger(std::string_view name) {
    int i = paramIndex(name, "resetTrigger");
    if (i >= 0) pending_[static_cast<std::size_t>(i)] = false;
}

bool Animator::isTriggerSet(std::string_view name) const {
    int i = paramIndex(name, "isTriggerSet");
    return i >= 0 && pending_[static_cast<std::size_t>(i)];
}

bool Animator::hasParameter(std::string_view name) const {
    return spec_ && spec_->param(name) >= 0;
}

void Animator::play(std::string_view state) {
    int s = spec_ ? spec_->state(state) : -1;
    if (s < 0) return complain("unknown state " + inQuotes(state));
    // Entering the state already playing restarts it from zero; pending triggers stay set.
    enter(s, false);
}

const std::string& Animator::currentState() const {
    return spec_ ? stateName_ : kNoState;
}

bool Animator::isInTransition() const {
    // state_ must be tested before ended, which uses it as an index.
    return spec_ && state_ >= 0 && !ended();
}

// A state of zero duration has ended as soon as it is entered.
bool Animator::ended() const {
    return elapsed_ + kEndSlack >= spec_->states[static_cast<std::size_t>(state_)].duration;
}

void Animator::update(float dt) {
    if (!spec_) return;
    // The default state's pose holds from the first frame, as if it had always been playing.
    if (state_ < 0) {
        // Snapping sets the elapsed time to the full duration, so the tracks get their final
        // values at once, and a transition that waits for the end can fire in this same update.
        enter(spec_->defaultState, true);
        advanceTracks();
    }
    // List order is priority: the first transition that holds wins. Without the break, the state
    // just entered could be left again in the same step.
    for (const TransitionSpec& t : spec_->transitions) {
        if (conditionsHold(t)) {
            fire(t);
            break;
        }
    }
    elapsed_ += dt;
    advanceTracks();
}

bool Animator::conditionsHold(const TransitionSpec& t) const {
    // A negative from matches any state except the transition's own target, which would otherwise
    // be re-entered on every update while the conditions hold.
    if (t.from >= 0 ? t.from != state_ : t.to == state_) return false;
    for (auto [param, value] : t.when)
        if (values_[static_cast<std::size_t>(param)] != value) return false;
    if (t.trigger >= 0 && !pending_[static_cast<std::size_t>(t.trigger)]) return false;
    return !t.atEnd || ended();
}

void Animator::fire(const TransitionSpec& t) {
    // Uses up this transition's trigger alone; others stay pending for later updates.
    if (t.trigger >= 0) pending_[static_cast<std::size_t>(t.trigger)] = false;
    for (auto [param, value] : t.set) values_[static_cast<std::size_t>(param)] = value;
    enter(t.to, false);
}

void Animator::enter(int state, bool snap) {
    const StateSpec& st = spec_->states[static_cast<std::size_t>(state)];
    state_ = state;
    stateName_ = st.name;
    elapsed_ = snap ? st.duration : 0;
    runs_.assign(st.tracks.size(), TrackRun{});
    settled_ = false;
    // Tells an advanceTracks call already under way that its state and runs_ have been replaced.
    ++entries_;
}

void Animator::advanceTracks() {
    if (settled_ || state_ < 0) return;
    const StateSpec& st = spec_->states[static_cast<std::size_t>(state_)];
    bool done = ended();
    // An ended state gets exactly 1, which lands on the target despite rounding and avoids
    // dividing by a zero duration.
    float eased = done ? 1.0f : ease(st.easing, elapsed_ / st.duration);
    std::uint32_t entry = entries_;
    bool all = true;
    for (std::size_t i = 0; i < st.tracks.size(); ++i) {
        TrackRun& run = runs_[i];
        if (run.done) continue;
        if (run.resolved || resolveTrack(st.tracks[i], gameObject(), run))
            applyTrack(st.tracks[i], run, eased, done);
        // Switching an object on runs its creation handlers, which may change the state.
        if (entries_ != entry) return;
        all = all && run.done;
    }
    // Once every track is done, later calls return early until enter clears the flag.
    settled_ = all;
}

}  // namespace eng
