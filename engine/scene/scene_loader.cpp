/*
 * Builds game objects in a world from a parsed scene or template document. A recursive walk
 * creates the objects, sets their properties and adds their components, while references by id and
 * the behaviours it made are put aside in a context shared by that one load. When the walk is
 * over, finish() fills in the references and then prepares the behaviours, so a prepare step finds
 * its references already set. Templates named on the way are fetched through the resource store in
 * the middle of the walk. A mistake is added to the caller's error list and reading goes on with
 * what remains, so one load can report many.
 */
#include "engine/scene/scene_loader.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "engine/base/file_read.hpp"
#include "engine/object/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/scene/resources.hpp"

namespace eng {

using nlohmann::json;

namespace {

// Gives the first behaviour, in the object's own order, that the field's class test accepts. An
// empty or dead reference gives null just as a missing behaviour does, so callers need no check of
// their own.
Behaviour* findBehaviour(Ref obj, const FieldInfo& f) {
    GameObject* o = obj.get();
    if (!o) return nullptr;
    for (auto& b : o->behaviours())
        if (f.isA(b.get())) return b.get();
    return nullptr;
}

/// Where a path lies in Ctx::paths: most are never read, so they share one buffer.
struct PathSpan {
    // An offset and a length rather than a view: the shared buffer may move when it grows, and
    // offsets stay right.
    std::size_t at, size;
};

/// A reference by id, filled in once every object of the file exists.
struct Fixup {
    enum class Target { Object, Behaviour };
    std::string id;
    PathSpan path;
    Target target;
    // Points into a behaviour's field or an element of its list, so both must stay at the same
    // address until finish() has run.
    void* dst;            // a Ref or a HandleBase
    const FieldInfo* of;  // Behaviour: the field, for the class it points to
    // For a behaviour target with no match this sets a null handle without a word, so both callers
    // test with findBehaviour first and report the failure themselves.
    void set(Ref r) const {
        if (target == Target::Object)
            *static_cast<Ref*>(dst) = r;
        else
            static_cast<HandleBase*>(dst)->set(findBehaviour(r, *of));
    }
};

// The state of a single load. The file name and the error list are held by reference and must
// outlive it.
struct Ctx {
    const std::string& file;
    std::vector<std::string>& errors;
    Realm realm;
    // Holds ids declared in this document only. Objects that arrive inside a template copy get no
    // entry, so a "ref" cannot reach them; the copy's root can be given an id of its own.
    std::unordered_map<std::string, Ref> ids;
    std::vector<Fixup> fixups;
    std::vector<std::pair<Behaviour*, PathSpan>> loaded;  // behaviour, its JSON path
    std::string paths;

    // With file "a.json", path "/objects/0" and reason "unknown key" the entry reads
    // "a.json:/objects/0: unknown key". An empty path drops the colon before it and gives "a.json:
    // unknown key".
    void error(const std::string& path, const std::string& reason) {
        errors.push_back(file + (path.empty() ? "" : ":" + path) + ": " + reason);
    }
    // Appends to the shared buffer, which is not cut during a load, so earlier spans stay valid.
    // With 10 characters already stored, "/objects/1" becomes the span at 10 of size 10.
    PathSpan keep(const std::string& path) {
        PathSpan span{paths.size(), path.size()};
        paths += path;
        return span;
    }
    std::string path(PathSpan span) const { return paths.substr(span.at, span.size); }
};

// Keys that begin with an underscore are notes for the reader of the file; they are passed over at
// the top of a document, in an object and in a component.
bool isComment(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

// The JSON library starts its messages with "[json.exception.<kind>.<n>] ".
std::string withoutJsonPrefix(std::string what) {
    // Both tests must hold before anything is cut, so a message from elsewhere that merely
    // contains "] " is kept whole. The 2 takes the bracket and the space along.
    if (std::size_t end = what.find("] "); what.starts_with("[json.") && end != std::string::npos)
        what.erase(0, end + 2);
    return what;
}

// A number that fits a float (converting one that does not is undefined).
bool readFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // The range is tested on the double, before the cast: 1e39 is a fine double but lies beyond
    // the largest float, about 3.4e38. On failure `out` keeps its value, so a field stays at its
    // default.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Accepts whole numbers in the range of int; 3.0 is stored as a floating-point number and is
// refused. `out` is written only on success.
bool readInt(const json& v, int& out) {
    // Unsigned values are compared as unsigned first. Read as a signed 64-bit number,
    // 18446744073709551615 would turn into -1 and pass the range test.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return false;
    } else if (!v.is_number_integer() || v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
               v.get<std::int64_t>() > std::numeric_limits<int>::max()) {
        return false;
    }
    out = v.get<int>();
    return true;
}

// `out` needs room for maxN floats. Entries the list does not reach keep what the caller put
// there, which is how a missing z gets its default. A bad entry halfway leaves the earlier ones
// written, so the array is to be used only when this returns true.
bool readNumbers(const json& v, std::size_t minN, std::size_t maxN, float* out) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!readFloat(v[i], out[i])) return false;
    return true;
}

// Takes "#rrggbb", "#rrggbbaa" or a list of three or four numbers. The colour is assigned in one
// go after the checks, so a refused value leaves it as it was.
bool readColour(const json& v, Colour& c) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        unsigned long n = 0;
        try {
            std::size_t used = 0;
            // stoul stops quietly at the first character it cannot use, so the count it used is
            // compared with the whole length: "#12zz56" stops after 2 of 6 and is refused. With no
            // digit at all it throws, which the catch turns into the same refusal.
            n = std::stoul(s.substr(1), &used, 16);
            if (used != s.size() - 1) return false;
        } catch (...) {
            return false;
        }
        // Six digits get a full alpha byte, so both forms are unpacked alike: "#ff8000" becomes
        // ff8000ff, which gives 1, about 0.5, 0 and 1.
        if (s.size() == 7) n = (n << 8) | 0xff;
        c = {((n >> 24) & 0xff) / 255.0f, ((n >> 16) & 0xff) / 255.0f, ((n >> 8) & 0xff) / 255.0f,
             (n & 0xff) / 255.0f};
        return true;
    }
    // Alpha is 1 when the list has three numbers. The numbers are taken as given, without clamping
    // to the range 0 to 1.
    float f[4] = {1, 1, 1, 1};
    if (!readNumbers(v, 3, 4, f)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
}

// The recursive walk over a document. One reader serves all the roots of a load, and path_ follows
// the place being read so that an error can name it.
class Reader {
public:
    Reader(World& w, Resources& r, Ctx& c) : world_(w), resources_(r), ctx_(c) {}

    /// Reads the object at `j`, whose JSON pointer is `path`.
    Ref object(const json& j, const std::string& path, Ref parent) {
        path_ = path;
        return object(j, parent);
    }

private:
    // The JSON pointer of what is being read is one buffer that grows and shrinks with the
    // walk, so no path is built unless an error or a behaviour's prepare step needs it.
    class Step {
    public:
        // Remembers the length before adding "/key", and the destructor cuts back to it. From
        // "/objects/0" a step to "children" gives "/objects/0/children" and then returns to 10
        // characters. Steps must therefore end in the reverse of the order they began, as nested
        // scopes do.
        Step(std::string& path, std::string_view key) : path_(path), size_(path.size()) {
            path_ += '/';
            path_ += key;
        }
        Step(std::string& path, std::size_t index) : Step(path, std::to_string(index)) {}
        Step(const Step&) = delete;
        ~Step() { path_.resize(size_); }

    private:
        std::string& path_;
        std::size_t size_;
    };
    void error(const std::string& reason) { ctx_.error(path_, reason); }
    // For a key the walk has not stepped into: the step lasts just long enough for the error to
    // carry it.
    void errorAt(std::string_view key, const std::string& reason) {
        Step s(path_, key);
        error(reason);
    }

    // Gives an empty Ref when `j` is no object or its copy fails; its children are then not read
    // either. Other mistakes are reported but still leave a usable object.
    Ref object(const json& j, Ref parent) {
        if (!j.is_object()) {
            error("expected an object");
            return {};
        }
        Ref r;
        if (auto it = j.find("copy"); it != j.end()) {
            // Errors about the template name should point at ".../copy", not at the object.
            Step s(path_, "copy");
            r = copyOf(*it, parent);
            if (!r) return {};
        } else {
            r = world_.create("GameObject", ctx_.realm, parent);
        }
        // This reference is held while children and templates create further objects, so the world
        // must not move existing objects when it adds new ones.
        GameObject& o = *r.get();
        // The id first, before the children claim theirs: a duplicate is the later one in the file.
        if (auto it = j.find("id"); it != j.end()) {
            const json& v = *it;
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                errorAt("id", "expected a non-empty string");
            } else if (const auto& id = v.get_ref<const std::string&>();
                       !ctx_.ids.emplace(id, r).second) {
                // emplace keeps the first entry, so references go to the earlier object. The
                // duplicate is still loaded, only without an id.
                errorAt("id", "duplicate id '" + id + "'");
            }
        }
        // The JSON library keeps an object's keys sorted, so they arrive in alphabetical order and
        // not in file order: "children" is read before "components", and the children's behaviours
        // are noted for prepare before the parent's own.
        for (auto& item : j.items()) {
            const std::string& key = item.key();
            const json& v = item.value();
            std::string_view k = key;
            if (k == "copy" || k == "id" || isComment(key)) continue;
            if (k == "name") {
                if (v.is_string())
                    o.setName(v.get<std::string>());
                else
                    errorAt(k, "expected a string");
            } else if (k == "tag") {
                if (v.is_string())
                    o.setTag(v.get_ref<const std::string&>());
                else
                    errorAt(k, "expected a string");
            } else if (k == "active") {
                if (v.is_boolean())
                    o.setActiveQuietly(v.get<bool>());
                else
                    errorAt(k, "expected true or false");
            } else if (k == "position") {
                // With two numbers z becomes 0, even on a copy whose template had another z.
                float f[3] = {0, 0, 0};
                if (readNumbers(v, 2, 3, f))
                    o.setLocalPosition({f[0], f[1], f[2]});
                else
                    errorAt(k, "expected [x, y] or [x, y, z]");
            } else if (k == "scale") {
                // A missing z scale is 1, so [2, 3] gives 2, 3, 1 and depth is not flattened.
                float f[3] = {1, 1, 1};
                if (readNumbers(v, 2, 3, f))
                    o.setLocalScale({f[0], f[1], f[2]});
                else
                    errorAt(k, "expected [x, y] or [x, y, z]");
            } else if (k == "rotation") {
                float degrees = 0;
                if (readFloat(v, degrees))
                    o.setLocalRotation(degrees);
                else
                    errorAt(k, "expected a number");
            } else if (k == "components") {
                Step s(path_, k);
                components(o, v);
            } else if (k == "children") {
                Step s(path_, k);
                if (!v.is_array()) {
                    error("expected a list of objects");
                    continue;
                }
                // The returned Ref is not needed, since the child was created under its parent. A
                // child that fails has reported its error, and its siblings are still read.
                for (std::size_t i = 0; i < v.size(); ++i) {
                    Step e(path_, i);
                    object(v[i], r);
                }
            } else {
                errorAt(k, "unknown key");
            }
        }
        return r;
    }

    // Clones the template's subtree under `parent`, in the realm of this load. The keys of the
    // copying object are applied on top afterwards.
    Ref copyOf(const json& v, Ref parent) {
        if (!v.is_string()) {
            error("expected a template name");
            return {};
        }
        Ref t = templateRef(v.get_ref<const std::string&>());
        if (!t) return {};
        return world_.cloneSubtree(t, ctx_.realm, parent);
    }

    // The checks go from cheap to costly and each relies on the one before: the name's form is
    // tested before it is looked up, and a load under way is ruled out before another begins.
    Ref templateRef(const std::string& name) {
        if (!Resources::validName(name)) {
            error("template name '" + name + "' must be a plain name (no '/', '\\' or '..')");
            return {};
        }
        if (!resources_.exists(name)) {
            error("unknown template '" + name + "'");
            return {};
        }
        // Stops endless recursion. If a copies b and b copies a, a is still loading when b asks
        // for it, and the error is raised there.
        if (resources_.loading(name)) {
            error("template '" + name + "' copies itself");
            return {};
        }
        // The same error list is passed on, so the template's own mistakes appear among those of
        // the file that uses it.
        return resources_.load(name, ctx_.errors);
    }

    void components(GameObject& o, const json& v) {
        if (!v.is_array()) {
            error("expected a list of components");
            return;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            Step s(path_, i);
            const json& c = v[i];
            // For a value that is no object, end() is only a filler; the next test asks
            // is_object() first, so the iterator is not used then.
            auto clsIt = c.is_object() ? c.find("class") : c.end();
            if (!c.is_object() || clsIt == c.end() || !clsIt->is_string()) {
                error("expected a component with a \"class\"");
                continue;
            }
            const std::string& cls = clsIt->get_ref<const std::string&>();
            const ClassInfo* info = Registry::instance().find(cls);
            // A class that is registered but has no create function cannot be made from a file and
            // is reported as unknown.
            if (!info || !info->create) {
                errorAt("class", "unknown class '" + cls + "'");
                continue;
            }
            // Fields the file does not mention keep what create() gave them. The behaviour's
            // address goes into the fixups and the loaded list, so it must stay put until
            // finish().
            Behaviour& b = o.addBehaviour(info->create(), false);
            for (auto& item : c.items()) {
                const std::string& key = item.key();
                std::string_view k = key;
                if (k == "class" || isComment(key)) continue;
                const json& fv = item.value();
                if (k == "enabled") {
                    if (fv.is_boolean())
                        b.setEnabled(fv.get<bool>());
                    else
                        errorAt(k, "expected true or false");
                    continue;
                }
                const FieldInfo* f = info->field(k);
                // A field not marked for the editor counts as unknown, so files cannot set it.
                if (!f || !f->editor) {
                    errorAt(k, "unknown field of " + cls);
                    continue;
                }
                field(*f, f->addr(&b), fv, k);
            }
            // Noted even when some fields were wrong, so that prepare can report further problems
            // in the same load.
            ctx_.loaded.emplace_back(&b, ctx_.keep(path_));
        }
    }

    // Sets the target to the referenced object once every object of the file exists.
    void reference(const json& v, Fixup::Target target, void* dst, const FieldInfo* of = nullptr) {
        // Null is a valid value and leaves the target as it stands.
        if (v.is_null()) return;
        // Exactly one key is allowed, so {"ref": "a", "template": "b"} is an error rather than a
        // silent choice between the two.
        if (v.is_object() && v.size() == 1) {
            if (auto it = v.find("template"); it != v.end() && it->is_string()) {
                Ref t;
                {
                    // The inner scope ends this step early: errors about the name point at
                    // ".../template", while the missing behaviour below is reported at the field
                    // itself.
                    Step s(path_, "template");
                    t = templateRef(it->get_ref<const std::string&>());
                }
                if (!t) return;
                if (of && !findBehaviour(t, *of)) {
                    error("template has no " + of->refClass);
                    return;
                }
                // The template is already loaded, so the target is set at once and needs neither
                // id nor path. It points at the template itself, not at a clone.
                Fixup{{}, {}, target, dst, of}.set(t);
                return;
            }
            if (auto it = v.find("ref"); it != v.end() && it->is_string()) {
                // The id may belong to an object further down the file, so the lookup waits for
                // finish().
                ctx_.fixups.push_back(
                    {it->get_ref<const std::string&>(), ctx_.keep(path_), target, dst, of});
                return;
            }
        }
        error("expected {\"ref\": id}, {\"template\": name} or null");
    }

    template <class V, class F>
    void list(const json& v, std::vector<V>& out, F each) {
        if (!v.is_array()) {
            error("expected a list");
            return;
        }
        // Replaces the old content and gives every element its place first. A bad element keeps
        // the empty value and the others keep their index: [1, "x", 3] gives 1, 0, 3 in a list of
        // integers.
        out.assign(v.size(), V{});
        for (std::size_t i = 0; i < v.size(); ++i) {
            Step s(path_, i);
            each(v[i], out[i]);
        }
    }

    // `dst` must really hold the type that f.type names, because the casts below are not checked.
    // A value of the wrong shape is reported and, lists apart, leaves the field at its default.
    void field(const FieldInfo& f, void* dst, const json& v, std::string_view key) {
        Step s(path_, key);
        auto bad = [&] { error(std::string("expected ") + fieldTypeName(f.type)); };
        switch (f.type) {
            case FieldType::Int:
                if (!readInt(v, *static_cast<int*>(dst))) bad();
                break;
            case FieldType::Float:
                if (!readFloat(v, *static_cast<float*>(dst))) bad();
                break;
            case FieldType::Bool:
                if (v.is_boolean())
                    *static_cast<bool*>(dst) = v.get<bool>();
                else
                    bad();
                break;
            case FieldType::Text:
                if (v.is_string())
                    *static_cast<std::string*>(dst) = v.get_ref<const std::string&>();
                else
                    bad();
                break;
            case FieldType::Vec2: {
                // Needs no starting values: exactly two numbers are required, so both are written
                // before use.
                float n[2];
                if (readNumbers(v, 2, 2, n))
                    *static_cast<Vec2*>(dst) = {n[0], n[1]};
                else
                    bad();
                break;
            }
            case FieldType::Vec3: {
                float n[3] = {0, 0, 0};
                if (readNumbers(v, 2, 3, n))
                    *static_cast<Vec3*>(dst) = {n[0], n[1], n[2]};
                else
                    bad();
                break;
            }
            case FieldType::Colour:
                if (!readColour(v, *static_cast<Colour*>(dst))) bad();
                break;
            case FieldType::Object: reference(v, Fixup::Target::Object, dst); break;
            case FieldType::BehaviourRef: reference(v, Fixup::Target::Behaviour, dst, &f); break;
            case FieldType::ObjectList:
                // The vector is sized before any fixup runs, so the element addresses are stable.
                list(v, *static_cast<std::vector<Ref>*>(dst),
                     [&](const json& e, Ref& slot) { reference(e, Fixup::Target::Object, &slot); });
                break;
            case FieldType::IntList:
                list(v, *static_cast<std::vector<int>*>(dst), [&](const json& e, int& out) {
                    if (!readInt(e, out)) error("expected an integer");
                });
                break;
            case FieldType::FloatList:
                list(v, *static_cast<std::vector<float>*>(dst), [&](const json& e, float& out) {
                    if (!readFloat(e, out)) error("expected a number");
                });
                break;
            case FieldType::TextList:
                list(v, *static_cast<std::vector<std::string>*>(dst),
                     [&](const json& e, std::string& out) {
                         if (e.is_string())
                             out = e.get_ref<const std::string&>();
                         else
                             error("expected a string");
                     });
                break;
            case FieldType::Data:
                // Any shape is accepted and copied, so it outlives the document. A wrong shape
                // comes to light when prepare reads it.
                static_cast<JsonData*>(dst)->value = std::make_shared<const json>(v);
                break;
            case FieldType::Enum: {
                // A value that is not a string takes the same way out as an unknown word, through
                // -1.
                int value = v.is_string() ? f.enumValue(v.get_ref<const std::string&>()) : -1;
                if (value >= 0) {
                    f.enumSet(dst, value);
                    break;
                }
                std::string known;
                // Lists the valid words for the message, as in: unknown mode 'x' (slow, fast). A
                // value that is no string is shown as its JSON text.
                for (const std::string& w : f.words) known += (known.empty() ? "" : ", ") + w;
                error("unknown " + f.name + " " +
                      (v.is_string() ? "'" + v.get<std::string>() + "'" : v.dump()) + " (" + known +
                      ")");
                break;
            }
        }
    }

    World& world_;
    Resources& resources_;
    Ctx& ctx_;
    std::string path_;
};

// Runs once after the walk, in two passes. All references are filled in before the first prepare,
// since a behaviour may look at another object there.
void finish(Ctx& ctx) {
    // A reference that cannot be resolved is reported and its target left as it was.
    for (const Fixup& fix : ctx.fixups) {
        auto it = ctx.ids.find(fix.id);
        if (it == ctx.ids.end()) {
            ctx.error(ctx.path(fix.path), "dangling reference to id '" + fix.id + "'");
        } else if (fix.of && !findBehaviour(it->second, *fix.of)) {
            ctx.error(ctx.path(fix.path), "object '" + fix.id + "' has no " + fix.of->refClass);
        } else {
            fix.set(it->second);
        }
    }
    for (auto& [b, span] : ctx.loaded) {
        std::vector<std::string> problems;
        try {
            // A throw ends this behaviour's prepare only; the problems it had listed before are
            // kept and the next behaviour still gets its turn.
            b->prepare(problems);
        } catch (const std::exception& e) {
            // Structured data read with the JSON library throws on a wrong shape: a load error.
            problems.push_back(withoutJsonPrefix(e.what()));
        }
        if (problems.empty()) continue;
        std::string path = ctx.path(span);
        for (auto& p : problems) {
            // "/inner/pointer: reason" points inside the component (structured data fields).
            std::size_t split = p.find(": ");
            // For the component "/objects/0/components/1", the problem "/waves/2: too few" is
            // reported at "/objects/0/components/1/waves/2". Without the leading slash, a text
            // such as "size: too small" is kept whole.
            if (!p.empty() && p[0] == '/' && split != std::string::npos)
                ctx.error(path + p.substr(0, split), p.substr(split + 2));
            else
                ctx.error(path, p);
        }
    }
}

}  // namespace

// The roots that could be read are returned even when there were errors, so the caller has to look
// at `errors` to know whether the scene is complete.
std::vector<Ref> SceneLoader::loadScene(const json& doc, const std::string& file, Realm realm,
                                        std::vector<std::string>& errors) {
    Ctx ctx{file, errors, realm, {}, {}, {}, {}};
    std::vector<Ref> roots;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        ctx.error("", "expected an object with an \"objects\" list");
        return roots;
    }
    for (auto& [key, v] : doc.items())
        if (key != "objects" && !isComment(key)) ctx.error("/" + key, "unknown key");
    Reader reader(world_, resources_, ctx);
    const json& objs = doc["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i)
        if (Ref r = reader.object(objs[i], "/objects/" + std::to_string(i), {})) roots.push_back(r);
    // Only after the last root, because a reference may lead from one root to another.
    finish(ctx);
    return roots;
}

// Works as loadScene does, but for a single object without a parent, created in the template
// realm. The Ref is empty when the object could not be made.
Ref SceneLoader::loadTemplate(const json& doc, const std::string& file,
                              std::vector<std::string>& errors) {
    Ctx ctx{file, errors, Realm::Template, {}, {}, {}, {}};
    if (!doc.is_object() || !doc.contains("object")) {
        ctx.error("", "expected an object with an \"object\"");
        return {};
    }
    for (auto& [key, v] : doc.items())
        if (key != "object" && !isComment(key)) ctx.error("/" + key, "unknown key");
    Reader reader(world_, resources_, ctx);
    Ref r = reader.object(doc["object"], "/object", {});
    finish(ctx);
    return r;
}

// A null result can be handed to either load function, which then adds its own error about the
// missing object.
json SceneLoader::readFile(const std::string& path, std::vector<std::string>& errors) {
    std::string text, why;
    if (!readWholeFile(path, kMaxSceneBytes, text, why)) {
        errors.push_back(fileError(path, why));
        return nullptr;
    }
    return parseText(text, path, errors);
}

// A text that is just "null" also gives null, without an error, so the error list is what tells
// failure from success.
json SceneLoader::parseText(std::string_view text, const std::string& file,
                            std::vector<std::string>& errors) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        // parse_error derives from json::exception, so its handler has to come first to be
        // reached.
        errors.push_back(file + ": not valid JSON: " + withoutJsonPrefix(e.what()));
    } catch (const json::exception& e) {
        // A number too large for a double (1e999) is an out_of_range error, not a parse error.
        errors.push_back(file + ": not a usable JSON document: " + withoutJsonPrefix(e.what()));
    }
    return nullptr;
}

}  // namespace eng
