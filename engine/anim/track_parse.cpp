/*
 * Turns one property name and its JSON target into a TrackSpec. The name is split at its dots; the
 * first part selects a built-in property or a registered class, and that choice decides which
 * shape the value must have. Numeric targets end as a component mask plus values, bool targets as
 * a value plus the moment it is written. The reader stops at the first problem and reports it
 * under the entry's pointer, by which time the output may already be partly filled.
 */
#include "engine/anim/track_parse.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/reflect/reflect.hpp"

namespace eng {

using nlohmann::json;

namespace {

// Always returns at least one part, so parts[0] exists even for an empty string. Empty pieces are
// kept: "a..b" gives "a", "" and "b".
std::vector<std::string> splitDots(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = s.find('.', start);
        // Without a further dot the length is npos - start, which is still beyond the end, so
        // substr takes the rest of the string.
        parts.push_back(s.substr(start, dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// The check follows the narrowing to float, so what counts is the value that will be stored.
bool finiteNumber(const json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return std::isfinite(out);
}

// Elements are stored as they are checked, so a failure part way leaves the earlier ones in `out`.
bool numbers(const json& v, std::size_t minN, std::size_t maxN, float* out) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!finiteNumber(v[i], out[i])) return false;
    return true;
}

// Writes `out` only once the whole string has been accepted, which lets the caller try another
// format after a failure.
bool hexColour(const std::string& s, float* out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    unsigned long n = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) return false;
        n = n * 16 + static_cast<unsigned long>(d);
    }
    // Six digits get an opaque alpha appended, so both lengths unpack alike: "#ff8000" becomes
    // 0xff8000ff, giving 1, about 0.502, 0 and 1.
    if (s.size() == 7) n = (n << 8) | 0xff;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<float>((n >> (24 - 8 * i)) & 0xff) / 255.0f;
    return true;
}

// Component letter → index, for "position.x" or "Sprite.colour.a".
int componentIndex(const std::string& letter, const char* letters) {
    if (letter.size() != 1) return -1;
    for (int i = 0; letters[i]; ++i)
        if (letters[i] == letter[0]) return i;
    return -1;
}

struct Shape {
    int count;            // components of the property
    const char* letters;  // names of its components
    bool colour;
};

// Lives for a single entry: it holds references to the caller's pointer, track and problem list,
// which must outlive it.
class TrackReader {
public:
    TrackReader(const std::string& pointer, TrackSpec& out, std::vector<std::string>& problems)
        : pointer_(pointer), out_(out), problems_(problems) {}

    // Built-in names are tested before the registry, so a class called "position" could not be
    // reached here. The number passed to numeric() is how many parts name the property: 1 for
    // "position", 2 for "Sprite.colour".
    bool read(const std::string& property, const json& value) {
        std::vector<std::string> parts = splitDots(property);
        const std::string& head = parts[0];
        if (head == "position" || head == "scale") {
            out_.kind = head == "position" ? TrackKind::Position : TrackKind::Scale;
            return numeric(value, {3, "xyz", false}, parts, 1, true);
        }
        if (head == "rotation") {
            out_.kind = TrackKind::Rotation;
            return numeric(value, {1, "", false}, parts, 1, false);
        }
        if (head == "active") {
            out_.kind = TrackKind::Active;
            return parts.size() == 1 ? boolean(value) : unknown(property);
        }
        if (parts.size() < 2 || head.empty()) return unknown(property);
        out_.cls = Registry::instance().find(head);
        if (!out_.cls) return fail("unknown class '" + head + "'");
        // Only the exact two-part form means the behaviour's switch; with more parts, "enabled" is
        // looked up as a field like any other name.
        if (parts[1] == "enabled" && parts.size() == 2) {
            out_.kind = TrackKind::Enabled;
            return boolean(value);
        }
        out_.field = out_.cls->field(parts[1]);
        if (!out_.field) return fail(head + " has no field '" + parts[1] + "'");
        out_.kind = TrackKind::Field;
        switch (out_.field->type) {
            case FieldType::Float: return numeric(value, {1, "", false}, parts, 2, false);
            case FieldType::Vec2: return numeric(value, {2, "xy", false}, parts, 2, false);
            case FieldType::Vec3: return numeric(value, {3, "xyz", false}, parts, 2, true);
            case FieldType::Colour: return numeric(value, {4, "rgba", true}, parts, 2, false);
            case FieldType::Bool: return parts.size() == 2 ? boolean(value) : unknown(property);
            default:
                return fail(head + "." + parts[1] + " cannot be animated (it holds " +
                            fieldTypeName(out_.field->type) + ")");
        }
    }

private:
    // Returns false so that callers can report and leave in one statement.
    bool fail(const std::string& reason) {
        problems_.push_back(pointer_ + ": " + reason);
        return false;
    }
    bool unknown(const std::string& property) {
        return fail("unknown property '" + property +
                    "' (expected position, scale, rotation, active, Class.enabled or "
                    "Class.field)");
    }

    // `head` parts name the property; one more part picks a single component.
    bool numeric(const json& value, Shape shape, const std::vector<std::string>& parts,
                 std::size_t head, bool optionalZ) {
        if (parts.size() > head + 1) return unknown(join(parts));
        // A single component takes a plain number: "Sprite.colour.a" gives index 3 and mask 8, and
        // the other three components are not driven.
        if (parts.size() == head + 1) {
            int c = componentIndex(parts[head], shape.letters);
            if (c < 0) return unknown(join(parts));
            out_.mask = static_cast<std::uint8_t>(1u << c);
            if (!finiteNumber(value, out_.to[c])) return fail("expected a number");
            return true;
        }
        if (shape.count == 1) {
            out_.mask = 1;
            return finiteNumber(value, out_.to[0]) || fail("expected a number");
        }
        if (shape.colour) {
            out_.mask = 0xf;
            // Set before parsing because an array of three numbers leaves this slot alone: [1, 0,
            // 0] ends as opaque red with all four components driven.
            out_.to[3] = 1;
            if (value.is_string() && hexColour(value.get<std::string>(), out_.to)) return true;
            if (numbers(value, 3, 4, out_.to)) return true;
            return fail("expected a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
        }
        std::size_t minN = optionalZ ? 2 : static_cast<std::size_t>(shape.count);
        if (!numbers(value, minN, static_cast<std::size_t>(shape.count), out_.to))
            return fail(optionalZ ? "expected [x, y] or [x, y, z]" : "expected [x, y]");
        // The mask follows the length given: [4, 5] yields binary 011, so z is not driven, while
        // [4, 5, 0] yields 111 and drives z to 0.
        out_.mask = static_cast<std::uint8_t>((1u << value.size()) - 1);
        return true;
    }

    // Switching on happens as the state starts, switching off once it has run its duration, so a
    // panel is visible while it slides in and while it slides away.
    bool boolean(const json& value) {
        out_.isBool = true;
        if (value.is_boolean()) {
            out_.boolTo = value.get<bool>();
            out_.atStart = out_.boolTo;
            return true;
        }
        const char* expected =
            "expected true, false or {\"value\": true|false, \"at\": \"start\"|\"end\"}";
        if (!value.is_object() || !value.contains("value") || !value["value"].is_boolean())
            return fail(expected);
        out_.boolTo = value["value"].get<bool>();
        // The default moment depends on the value; an "at" key found below overrides it.
        out_.atStart = out_.boolTo;
        for (auto& [key, v] : value.items()) {
            // Keys starting with an underscore are ignored, whatever they hold; any other unknown
            // key rejects the entry.
            if (key == "value" || key[0] == '_') continue;
            if (key != "at") return fail(expected);
            // A non-string "at" becomes an empty string and so fails the same test as a wrong
            // word.
            std::string at = v.is_string() ? v.get<std::string>() : "";
            if (at != "start" && at != "end") {
                problems_.push_back(pointer_ + "/at: expected \"start\" or \"end\"");
                return false;
            }
            out_.atStart = at == "start";
        }
        return true;
    }

    static std::string join(const std::vector<std::string>& parts) {
        std::string s;
        for (auto& p : parts) s += (s.empty() ? "" : ".") + p;
        return s;
    }

    const std::string& pointer_;
    TrackSpec& out_;
    std::vector<std::string>& problems_;
};

}  // namespace

bool parseTrack(const std::string& property, const json& value, const std::string& pointer,
                TrackSpec& out, std::vector<std::string>& problems) {
    return TrackReader(pointer, out, problems).read(property, value);
}

}  // namespace eng
