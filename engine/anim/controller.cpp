/*
 * Checks controller JSON and turns it into a ControllerSpec in which transitions refer to
 * parameters and states by index. ControllerReader takes parameters, states, the default and then
 * transitions, because the later parts look up names from the earlier ones. Problems are
 * collected, each led by a JSON pointer to its place, so that one pass can report several;
 * parseController then returns null if even one was added. Keys that begin with an underscore are
 * skipped as comments in the objects read here.
 */
#include "engine/anim/controller.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/track_parse.hpp"

namespace eng {

using nlohmann::json;

// A linear search that gives the index by which transitions and the animator's value lists refer
// to a parameter, or -1 when there is none.
int ControllerSpec::param(std::string_view name) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name) return static_cast<int>(i);
    return -1;
}

int ControllerSpec::state(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Escapes a key for use in a JSON pointer: "a/b~c" becomes "a~1b~0c". Going character by character
// keeps the tilde written for a slash from being escaped again.
std::string pointerKey(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

namespace {

bool isComment(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

class ControllerReader {
public:
    ControllerReader(std::vector<std::string>& problems) : problems_(problems) {}

    void read(const json& j, const std::string& base) {
        if (!j.is_object()) return fail(base, "expected an object with \"states\"");
        for (auto& [key, v] : j.items()) {
            if (isComment(key) || key == "parameters" || key == "states" || key == "default" ||
                key == "transitions")
                continue;
            // Reading goes on after an unknown key, so the problems in the known sections are
            // reported too.
            fail(base + "/" + pointerKey(key), "unknown key");
        }
        if (auto it = j.find("parameters"); it != j.end()) parameters(*it, base + "/parameters");
        if (auto it = j.find("states"); it != j.end())
            states(*it, base + "/states");
        else
            fail(base, "expected \"states\"");
        defaultState(j, base);
        if (auto it = j.find("transitions"); it != j.end()) transitions(*it, base + "/transitions");
    }

    // Fit for use only when read added no problem; otherwise entries may be missing or hold an
    // index of 0 in place of an unknown state.
    ControllerSpec parsed;

private:
    void fail(const std::string& pointer, const std::string& reason) {
        problems_.push_back(pointer + ": " + reason);
    }

    void parameters(const json& v, const std::string& p) {
        if (!v.is_object()) return fail(p, "expected {\"name\": \"bool\" | \"trigger\", ...}");
        for (auto& [name, type] : v.items()) {
            if (isComment(name)) continue;
            ParamSpec param;
            param.name = name;
            // A JSON true or false declares a bool with that starting value, while "bool" leaves
            // the default of ParamSpec.
            if (type.is_boolean()) {
                param.initial = type.get<bool>();
            } else if (type == "trigger") {
                // A declared trigger can be called even if no transition listens to it. A bool
                // becomes callable only when a transition names it as its trigger.
                param.isTrigger = param.callable = true;
            } else if (type != "bool") {
                fail(p + "/" + pointerKey(name), "expected \"bool\", \"trigger\", true or false");
                // The parameter is left out, so each transition that names it is reported as well.
                continue;
            }
            parsed.params.push_back(std::move(param));
        }
    }

    void states(const json& v, const std::string& p) {
        if (!v.is_object() || v.empty())
            return fail(p, "expected {\"StateName\": {...}, ...} with at least one state");
        for (auto& [name, s] : v.items()) {
            if (isComment(name)) continue;
            std::string sp = p + "/" + pointerKey(name);
            if (name == "any") fail(sp, "\"any\" names every state in transitions");
            StateSpec st;
            st.name = name;
            state(s, sp, st);
            // The state is kept even when its body had problems, so transitions that name it do
            // not add a misleading "unknown state".
            parsed.states.push_back(std::move(st));
        }
    }

    void state(const json& s, const std::string& p, StateSpec& st) {
        if (!s.is_object()) return fail(p, "expected a state object");
        for (auto& [key, v] : s.items()) {
            std::string kp = p + "/" + pointerKey(key);
            if (isComment(key)) continue;
            if (key == "duration") {
                // Finiteness is tested on the float, since a number such as 1e39 fits a double but
                // not the float it is stored in.
                if (v.is_number() && std::isfinite(v.get<float>()) && v.get<float>() >= 0)
                    st.duration = v.get<float>();
                else
                    fail(kp, "expected seconds (a number, 0 or more)");
            } else if (key == "easing") {
                if (v == "linear")
                    st.easing = Easing::Linear;
                else if (v == "smooth")
                    st.easing = Easing::Smooth;
                else if (v == "step")
                    st.easing = Easing::Step;
                else
                    fail(kp, "expected \"linear\", \"smooth\" or \"step\"");
            } else if (key == "self") {
                // The empty path stands for the animator's own object; tracks under "children"
                // carry the names leading down to the child.
                tracks(v, kp, {}, st);
            } else if (key == "children") {
                children(v, kp, st);
            } else {
                fail(kp, "unknown key (expected duration, easing, self or children)");
            }
        }
    }

    void children(const json& v, const std::string& p, StateSpec& st) {
        if (!v.is_object()) return fail(p, "expected {\"Child/Path\": {...}, ...}");
        for (auto& [path, props] : v.items()) {
            if (isComment(path)) continue;
            std::string cp = p + "/" + pointerKey(path);
            std::vector<std::string> names;
            std::size_t start = 0;
            bool ok = true;
            // Splits the path at slashes: "Arm/Hand" gives "Arm" and "Hand". "Arm//Hand", a slash
            // at either end and an empty path each give an empty name, which rejects the whole
            // entry.
            for (;;) {
                std::size_t slash = path.find('/', start);
                // For the last name slash is npos, and substr cuts the oversized length at the end
                // of the path.
                names.push_back(path.substr(start, slash - start));
                ok = ok && !names.back().empty();
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
            if (!ok) {
                fail(cp, "expected child names separated by '/'");
                continue;
            }
            tracks(props, cp, names, st);
        }
    }

    void tracks(const json& v, const std::string& p, const std::vector<std::string>& path,
                StateSpec& st) {
        if (!v.is_object()) return fail(p, "expected {\"property\": target, ...}");
        for (auto& [prop, target] : v.items()) {
            if (isComment(prop)) continue;
            TrackSpec t;
            t.path = path;
            // A track that does not parse is dropped and the loop goes on to the next property.
            if (parseTrack(prop, target, p + "/" + pointerKey(prop), t, problems_))
                st.tracks.push_back(std::move(t));
        }
    }

    void defaultState(const json& j, const std::string& base) {
        auto it = j.find("default");
        if (it == j.end()) {
            // With a single state the key may be left out, and defaultState keeps its initial
            // value.
            if (parsed.states.size() > 1) fail(base, "expected \"default\": the starting state");
            return;
        }
        if (!it->is_string()) return fail(base + "/default", "expected a state name");
        int s = parsed.state(it->get<std::string>());
        if (s < 0) return fail(base + "/default", "unknown state '" + it->get<std::string>() + "'");
        parsed.defaultState = s;
    }

    void transitions(const json& v, const std::string& p) {
        if (!v.is_array()) return fail(p, "expected a list of transitions");
        for (std::size_t i = 0; i < v.size(); ++i) {
            TransitionSpec t;
            // Accepted transitions keep their order in the list, which Animator::update relies on
            // to choose between several that hold.
            if (transition(v[i], p + "/" + std::to_string(i), t))
                parsed.transitions.push_back(std::move(t));
        }
    }

    bool transition(const json& v, const std::string& p, TransitionSpec& t) {
        if (!v.is_object()) {
            fail(p, "expected {\"from\": state | \"any\", \"to\": state, conditions}");
            return false;
        }
        // The count on entry tells whether this transition added a problem of its own, whatever
        // was reported before it.
        std::size_t before = problems_.size();
        bool hasFrom = false, hasTo = false;
        for (auto& [key, c] : v.items()) {
            std::string kp = p + "/" + pointerKey(key);
            if (isComment(key)) continue;
            if (key == "from") {
                hasFrom = true;
                // "any" is matched before state names are looked up, so a state of that name could
                // not be a source; this is why states() reports it.
                if (c == "any")
                    t.from = -1;
                else
                    t.from = stateRef(c, kp);
            } else if (key == "to") {
                hasTo = true;
                t.to = stateRef(c, kp);
            } else if (key == "when" || key == "set") {
                bools(c, kp, key == "when" ? t.when : t.set);
            } else if (key == "trigger") {
                // The name may be a declared trigger or a bool. For a bool, callable is what makes
                // Animator::setTrigger accept it.
                t.trigger = c.is_string() ? parsed.param(c.get<std::string>()) : -1;
                if (!c.is_string())
                    fail(kp, "expected a parameter name");
                else if (t.trigger < 0)
                    fail(kp, "unknown parameter '" + c.get<std::string>() + "'");
                else
                    parsed.params[static_cast<std::size_t>(t.trigger)].callable = true;
            } else if (key == "atEnd") {
                if (c.is_boolean())
                    t.atEnd = c.get<bool>();
                else
                    fail(kp, "expected true or false");
            } else {
                fail(kp, "unknown key (expected from, to, when, trigger, atEnd or set)");
            }
        }
        if (!hasFrom) fail(p, "expected \"from\": a state or \"any\"");
        if (!hasTo) fail(p, "expected \"to\": a state");
        // Checked only when nothing else was wrong: a mistyped trigger name also leaves no
        // condition, and would otherwise be reported twice. A transition with just "from" and "to"
        // ends up here.
        if (t.when.empty() && t.trigger < 0 && !t.atEnd && problems_.size() == before)
            fail(p, "a transition needs a condition: \"when\", \"trigger\" or \"atEnd\"");
        return problems_.size() == before;
    }

    int stateRef(const json& c, const std::string& p) {
        if (!c.is_string()) {
            fail(p, "expected a state name");
            return 0;
        }
        int s = parsed.state(c.get<std::string>());
        if (s < 0) fail(p, "unknown state '" + c.get<std::string>() + "'");
        // The 0 merely fills the field; the problem just added makes parseController discard the
        // spec.
        return s < 0 ? 0 : s;
    }

    // Serves both "when", the values a transition requires, and "set", the values it writes on
    // firing. Triggers are refused because their calls are kept in the animator's pending list,
    // not among the bool values these pairs index.
    void bools(const json& c, const std::string& p, std::vector<std::pair<int, bool>>& out) {
        if (!c.is_object()) return fail(p, "expected {\"boolName\": true | false, ...}");
        for (auto& [name, value] : c.items()) {
            if (isComment(name)) continue;
            std::string np = p + "/" + pointerKey(name);
            int i = parsed.param(name);
            if (i < 0)
                fail(np, "unknown parameter '" + name + "'");
            else if (parsed.params[static_cast<std::size_t>(i)].isTrigger)
                fail(np, "'" + name + "' is a trigger: name it in \"trigger\"");
            else if (!value.is_boolean())
                fail(np, "expected true or false");
            else
                out.emplace_back(i, value.get<bool>());
        }
    }

    // The caller's own list, so it has to outlive the reader.
    std::vector<std::string>& problems_;
};

}  // namespace

std::shared_ptr<const ControllerSpec> parseController(const json& j, const std::string& base,
                                                      std::vector<std::string>& problems) {
    // Only problems added from here on count: a list that arrives with 2 entries and still has 2
    // gives a spec, while 3 gives null.
    std::size_t before = problems.size();
    ControllerReader reader(problems);
    reader.read(j, base);
    if (problems.size() != before) return nullptr;
    // The spec is const from here on, which lets copied animators share it while each keeps its
    // own values and state.
    return std::make_shared<const ControllerSpec>(std::move(reader.parsed));
}

}  // namespace eng
