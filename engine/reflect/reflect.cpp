/*
 * Looks up the fields, operations and classes that behaviours declare, and turns field values into
 * text, compares them with script tokens or rewrites their object references. A FieldInfo carries
 * the type tag and an accessor that yields an untyped address; the switches here cast that address
 * by the tag, so the two must belong together. Comparison mostly reuses the printed form, which
 * makes a change to fieldText a change to what fieldMatches accepts. Class lookup goes through the
 * one Registry, which holds pointers to class infos it does not own.
 */
#include "engine/reflect/reflect.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

const char* fieldTypeName(FieldType t) {
    switch (t) {
        case FieldType::Int: return "an integer";
        case FieldType::Float: return "a number";
        case FieldType::Bool: return "true or false";
        case FieldType::Text: return "a string";
        case FieldType::Vec2: return "[x, y]";
        case FieldType::Vec3: return "[x, y, z]";
        case FieldType::Colour: return "[r, g, b, a]";
        case FieldType::Object: return "an object reference";
        case FieldType::BehaviourRef: return "a behaviour reference";
        case FieldType::ObjectList: return "a list of object references";
        case FieldType::IntList: return "a list of integers";
        case FieldType::FloatList: return "a list of numbers";
        case FieldType::TextList: return "a list of strings";
        case FieldType::Data: return "structured data";
        case FieldType::Enum: return "one of its words";
    }
    // Reached only by a value outside the enum; with no default case, compilers can warn when a
    // new FieldType is left out above.
    return "?";
}

// The first match in declaration order wins, so a name declared twice, say by a class and by its
// base, gives the one registered earlier.
const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const FieldInfo* ClassInfo::staticField(std::string_view n) const {
    for (auto& f : statics)
        if (f.name == n) return &f;
    return nullptr;
}
const OpInfo* ClassInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

Registry& Registry::instance() {
    // Built on the first call, so classes can be added during static initialisation in whatever
    // order the source files run.
    static Registry r;
    return r;
}

const ClassInfo* Registry::find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

std::string quoteText(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

namespace {
// %g keeps six significant digits: 0.1f prints as 0.1, but 1234567 prints as 1.23457e+06, so the
// text may not read back to the same float.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
std::string objName(const Ref& r) {
    GameObject* o = r.get();
    return o ? o->name() : "none";
}
template <class V, class F>
std::string list(const std::vector<V>& v, F each) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + each(v[i]);
    return s + "]";
}
bool parseFloat(std::string_view t, float& out) {
    std::string s(t);
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    // The whole token must be used up, so "1.5x" fails; the empty check is needed because strtof
    // on "" also stops at the terminator.
    return end && *end == 0 && !s.empty();
}
std::string unquote(std::string_view t) {
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        std::string out;
        for (std::size_t i = 1; i + 1 < t.size(); ++i) {
            // The bound keeps an escape from swallowing the closing quote: in the four characters
            // "a\" the backslash is at index 2, 2 + 2 < 4 is false, and it is kept as plain text.
            if (t[i] == '\\' && i + 2 < t.size()) {
                char n = t[++i];
                out += n == 't' ? '\t' : n == 'n' ? '\n' : n;
            } else {
                out += t[i];
            }
        }
        return out;
    }
    return std::string(t);
}
}  // namespace

std::string_view FieldInfo::enumWord(const void* p) const {
    int v = enumGet ? enumGet(p) : -1;
    // The view points into this field's words, so it must not outlive the FieldInfo.
    return v >= 0 && static_cast<std::size_t>(v) < words.size() ? std::string_view(words[v])
                                                                : std::string_view();
}

int FieldInfo::enumValue(std::string_view word) const {
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == word) return static_cast<int>(i);
    return -1;
}

std::string fieldText(const FieldInfo& f, const void* p) {
    switch (f.type) {
        case FieldType::Int: return std::to_string(*static_cast<const int*>(p));
        case FieldType::Float: return num(*static_cast<const float*>(p));
        case FieldType::Bool: return *static_cast<const bool*>(p) ? "true" : "false";
        case FieldType::Text: return quoteText(*static_cast<const std::string*>(p));
        case FieldType::Vec2: {
            auto v = *static_cast<const Vec2*>(p);
            return num(v.x) + " " + num(v.y);
        }
        case FieldType::Vec3: {
            auto v = *static_cast<const Vec3*>(p);
            return num(v.x) + " " + num(v.y) + " " + num(v.z);
        }
        case FieldType::Colour: {
            auto c = *static_cast<const Colour*>(p);
            return num(c.r) + " " + num(c.g) + " " + num(c.b) + " " + num(c.a);
        }
        case FieldType::Object: return objName(*static_cast<const Ref*>(p));
        case FieldType::BehaviourRef: {
            auto& h = *static_cast<const HandleBase*>(p);
            return h.raw() ? objName(h.obj) : "none";
        }
        case FieldType::ObjectList: return list(*static_cast<const std::vector<Ref>*>(p), objName);
        case FieldType::IntList:
            return list(*static_cast<const std::vector<int>*>(p),
                        [](int v) { return std::to_string(v); });
        case FieldType::FloatList: return list(*static_cast<const std::vector<float>*>(p), num);
        case FieldType::TextList:
            return list(*static_cast<const std::vector<std::string>*>(p), quoteText);
        case FieldType::Data: return "{...}";
        case FieldType::Enum: return quoteText(f.enumWord(p));
    }
    return "?";
}

bool fieldMatches(const FieldInfo& f, const void* p, std::string_view expected) {
    switch (f.type) {
        case FieldType::Float: {
            float e;
            // Parsing comes first, so `e` is compared only after a successful read. A field of
            // 0.3333 matches 0.333 but not 0.33, which is 0.0033 away.
            return parseFloat(expected, e) &&
                   std::fabs(*static_cast<const float*>(p) - e) <= 0.001f;
        }
        case FieldType::Text: return *static_cast<const std::string*>(p) == unquote(expected);
        case FieldType::Enum: return f.enumWord(p) == unquote(expected);
        case FieldType::Object:
        // An empty reference prints as none, so the token none matches it, and also an object with
        // that name.
        case FieldType::BehaviourRef: return fieldText(f, p) == unquote(expected);
        // These need the exact printed form, spaces included: a Vec2 matches 1 2.5, an integer
        // list [1, 2].
        default: return fieldText(f, p) == expected;
    }
}

// `map` is also called for empty references, so it must accept them. Lists keep their length and
// order.
void remapField(const FieldInfo& f, void* p, const std::function<Ref(Ref)>& map) {
    switch (f.type) {
        case FieldType::Object: {
            auto& r = *static_cast<Ref*>(p);
            r = map(r);
            break;
        }
        case FieldType::BehaviourRef: {
            auto& h = *static_cast<HandleBase*>(p);
            h.obj = map(h.obj);
            break;
        }
        case FieldType::ObjectList:
            for (auto& r : *static_cast<std::vector<Ref>*>(p)) r = map(r);
            break;
        default: break;
    }
}

void remapFields(Behaviour& b, const std::function<Ref(Ref)>& map) {
    // Statics are left out, as they belong to the class and not to this behaviour.
    for (const FieldInfo& f : b.classInfo().fields) remapField(f, f.addr(&b), map);
}

}  // namespace eng
