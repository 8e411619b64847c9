#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct ClassInfo;
struct FieldInfo;

/// How a state's values move from where they were to its targets.
enum class Easing : std::uint8_t { Linear, Smooth, Step };

/// What a track writes: the target object's transform or activity, a behaviour's enabled
/// switch, or a reflected field of a behaviour.
enum class TrackKind : std::uint8_t { Position, Scale, Rotation, Active, Enabled, Field };

/// One property that a state drives to a target value.
struct TrackSpec {
    std::vector<std::string> path;  // child names below the animator's object; empty: itself
    TrackKind kind = TrackKind::Position;
    const ClassInfo* cls = nullptr;    // Enabled and Field tracks
    const FieldInfo* field = nullptr;  // Field tracks
    bool isBool = false;
    std::uint8_t mask = 0;  // numeric tracks: bit i set = component i is written
    float to[4] = {0, 0, 0, 0};
    bool boolTo = false;
    bool atStart = false;  // bool tracks: written when the state starts, else when it ends
};

/// A named pose: tracks eased over `duration` seconds of game time.
struct StateSpec {
    std::string name;
    float duration = 0;
    Easing easing = Easing::Linear;
    std::vector<TrackSpec> tracks;
};

/// A bool or trigger parameter. `callable`: setTrigger accepts the name (every trigger, and a
/// bool that some transition names as its trigger).
struct ParamSpec {
    std::string name;
    bool isTrigger = false;
    bool initial = false;
    bool callable = false;
};

/// A switch between states; every condition given must hold.
struct TransitionSpec {
    int from = -1;  // state index; -1: any state but the target
    int to = 0;
    std::vector<std::pair<int, bool>> when;  // bool parameter index, required value
    int trigger = -1;                        // parameter index of the trigger call, consumed
    bool atEnd = false;                      // the current state has run its duration
    std::vector<std::pair<int, bool>> set;   // bools written when the transition fires
};

/// A parsed, validated controller; shared read-only by an animator and its copies.
struct ControllerSpec {
    std::vector<ParamSpec> params;
    std::vector<StateSpec> states;
    std::vector<TransitionSpec> transitions;
    int defaultState = 0;

    int param(std::string_view name) const;
    int state(std::string_view name) const;
};

/// Parses an animator's controller data. Problems are appended as `<pointer>: reason`, the
/// pointer starting at `base` (e.g. "/controller"); null when any problem was found.
std::shared_ptr<const ControllerSpec> parseController(const nlohmann::json& j,
                                                      const std::string& base,
                                                      std::vector<std::string>& problems);

/// Escapes a key for a JSON pointer ("~" → "~0", "/" → "~1").
std::string pointerKey(std::string_view key);

}  // namespace eng
