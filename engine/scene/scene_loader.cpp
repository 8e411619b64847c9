#include "engine/scene/scene_loader.hpp"

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string_view>

#include "engine/object/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/scene/resources.hpp"

namespace eng {

using nlohmann::json;

namespace {

struct Ctx {
    const std::string& file;
    std::vector<std::string>& errors;
    Realm realm;
    std::map<std::string, Ref, std::less<>> ids;
    std::vector<std::function<void()>> fixups;
    std::vector<std::pair<Behaviour*, std::string>> loaded;  // behaviour, its JSON path

    void error(const std::string& path, const std::string& reason) {
        errors.push_back(file + (path.empty() ? "" : ":" + path) + ": " + reason);
    }
};

bool isComment(const std::string& key) { return !key.empty() && key[0] == '_'; }

// The JSON library starts its messages with "[json.exception.<kind>.<n>] ".
std::string withoutJsonPrefix(std::string what) {
    if (std::size_t end = what.find("] "); what.starts_with("[json.") && end != std::string::npos)
        what.erase(0, end + 2);
    return what;
}

// A number that fits a float (converting one that does not is undefined).
bool readFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

bool readNumbers(const json& v, std::size_t minN, std::size_t maxN, float* out) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!readFloat(v[i], out[i])) return false;
    return true;
}

bool readColour(const json& v, Colour& c) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        unsigned long n = 0;
        try {
            std::size_t used = 0;
            n = std::stoul(s.substr(1), &used, 16);
            if (used != s.size() - 1) return false;
        } catch (...) {
            return false;
        }
        if (s.size() == 7) n = (n << 8) | 0xff;
        c = {((n >> 24) & 0xff) / 255.0f, ((n >> 16) & 0xff) / 255.0f, ((n >> 8) & 0xff) / 255.0f,
             (n & 0xff) / 255.0f};
        return true;
    }
    float f[4] = {1, 1, 1, 1};
    if (!readNumbers(v, 3, 4, f)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
}

class Reader {
public:
    Reader(World& w, Resources& r, Ctx& c) : world_(w), resources_(r), ctx_(c) {}

    Ref object(const json& j, const std::string& path, Ref parent) {
        if (!j.is_object()) {
            ctx_.error(path, "expected an object");
            return {};
        }
        Ref r;
        if (auto it = j.find("copy"); it != j.end()) {
            r = copyOf(*it, path + "/copy", parent);
            if (!r) return {};
        } else {
            r = world_.create("GameObject", ctx_.realm, parent);
        }
        GameObject& o = *r.get();
        // The id first, before the children claim theirs: a duplicate is the later one in the file.
        if (auto it = j.find("id"); it != j.end()) {
            const json& v = *it;
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                ctx_.error(path + "/id", "expected a non-empty string");
            } else if (const auto& id = v.get_ref<const std::string&>(); !ctx_.ids.emplace(id, r).second) {
                ctx_.error(path + "/id", "duplicate id '" + id + "'");
            }
        }
        // Paths are only built for errors and nested parts: most keys never need one.
        for (auto& item : j.items()) {
            const std::string& key = item.key();
            const json& v = item.value();
            std::string_view k = key;
            auto at = [&] { return path + "/" + key; };
            if (k == "copy" || k == "id" || isComment(key)) continue;
            if (k == "name") {
                if (v.is_string()) o.setName(v.get<std::string>());
                else ctx_.error(at(), "expected a string");
            } else if (k == "tag") {
                if (v.is_string()) o.setTag(v.get_ref<const std::string&>());
                else ctx_.error(at(), "expected a string");
            } else if (k == "active") {
                if (v.is_boolean()) o.setActiveQuietly(v.get<bool>());
                else ctx_.error(at(), "expected true or false");
            } else if (k == "position") {
                float f[3] = {0, 0, 0};
                if (readNumbers(v, 2, 3, f)) o.setLocalPosition({f[0], f[1], f[2]});
                else ctx_.error(at(), "expected [x, y] or [x, y, z]");
            } else if (k == "scale") {
                float f[3] = {1, 1, 1};
                if (readNumbers(v, 2, 3, f)) o.setLocalScale({f[0], f[1], f[2]});
                else ctx_.error(at(), "expected [x, y] or [x, y, z]");
            } else if (k == "rotation") {
                float degrees = 0;
                if (readFloat(v, degrees)) o.setLocalRotation(degrees);
                else ctx_.error(at(), "expected a number");
            } else if (k == "components") {
                components(o, v, at());
            } else if (k == "children") {
                if (!v.is_array()) {
                    ctx_.error(at(), "expected a list of objects");
                    continue;
                }
                std::string p = at();
                for (std::size_t i = 0; i < v.size(); ++i) object(v[i], p + "/" + std::to_string(i), r);
            } else {
                ctx_.error(at(), "unknown key");
            }
        }
        return r;
    }

private:
    Ref copyOf(const json& v, const std::string& path, Ref parent) {
        if (!v.is_string()) {
            ctx_.error(path, "expected a template name");
            return {};
        }
        Ref t = templateRef(v.get<std::string>(), path);
        if (!t) return {};
        return world_.cloneSubtree(t, ctx_.realm, parent);
    }

    Ref templateRef(const std::string& name, const std::string& path) {
        if (!Resources::validName(name)) {
            ctx_.error(path, "template name '" + name + "' must be a plain name (no '/', '\\' or '..')");
            return {};
        }
        if (!resources_.exists(name)) {
            ctx_.error(path, "unknown template '" + name + "'");
            return {};
        }
        if (resources_.loading(name)) {
            ctx_.error(path, "template '" + name + "' copies itself");
            return {};
        }
        return resources_.load(name, ctx_.errors);
    }

    void components(GameObject& o, const json& v, const std::string& path) {
        if (!v.is_array()) {
            ctx_.error(path, "expected a list of components");
            return;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::string p = path + "/" + std::to_string(i);
            const json& c = v[i];
            auto clsIt = c.is_object() ? c.find("class") : c.end();
            if (!c.is_object() || clsIt == c.end() || !clsIt->is_string()) {
                ctx_.error(p, "expected a component with a \"class\"");
                continue;
            }
            const std::string& cls = clsIt->get_ref<const std::string&>();
            const ClassInfo* info = Registry::instance().find(cls);
            if (!info || !info->create) {
                ctx_.error(p + "/class", "unknown class '" + cls + "'");
                continue;
            }
            Behaviour& b = o.addBehaviour(info->create(), false);
            for (auto& item : c.items()) {
                const std::string& key = item.key();
                const json& fv = item.value();
                std::string_view k = key;
                if (k == "class" || isComment(key)) continue;
                if (k == "enabled") {
                    if (fv.is_boolean()) b.setEnabled(fv.get<bool>());
                    else ctx_.error(p + "/" + key, "expected true or false");
                    continue;
                }
                const FieldInfo* f = info->field(k);
                if (!f || !f->editor) {
                    ctx_.error(p + "/" + key, "unknown field of " + cls);
                    continue;
                }
                field(*f, f->addr(&b), fv, p, key);
            }
            ctx_.loaded.emplace_back(&b, p);
        }
    }

    // Sets `set` to the referenced object once every object of the file exists.
    void reference(const json& v, const std::string& path, std::function<void(Ref)> set,
                   const FieldInfo* behaviourOf = nullptr) {
        if (v.is_null()) return;
        if (v.is_object() && v.size() == 1 && v.contains("template") && v["template"].is_string()) {
            Ref t = templateRef(v["template"].get<std::string>(), path + "/template");
            if (t && behaviourOf && !findBehaviour(t, *behaviourOf)) {
                ctx_.error(path, "template has no " + behaviourOf->refClass);
                return;
            }
            if (t) set(t);
            return;
        }
        if (v.is_object() && v.size() == 1 && v.contains("ref") && v["ref"].is_string()) {
            std::string id = v["ref"].get<std::string>();
            ctx_.fixups.push_back([this, id, path, set, behaviourOf] {
                auto it = ctx_.ids.find(id);
                if (it == ctx_.ids.end()) {
                    ctx_.error(path, "dangling reference to id '" + id + "'");
                    return;
                }
                if (behaviourOf && !findBehaviour(it->second, *behaviourOf)) {
                    ctx_.error(path, "object '" + id + "' has no " + behaviourOf->refClass);
                    return;
                }
                set(it->second);
            });
            return;
        }
        ctx_.error(path, "expected {\"ref\": id}, {\"template\": name} or null");
    }

    static Behaviour* findBehaviour(Ref obj, const FieldInfo& f) {
        GameObject* o = obj.get();
        if (!o) return nullptr;
        for (auto& b : o->behaviours())
            if (f.isA(b.get())) return b.get();
        return nullptr;
    }

    template <class V, class F>
    void list(const json& v, const std::string& path, std::vector<V>& out, F each) {
        if (!v.is_array()) {
            ctx_.error(path, "expected a list");
            return;
        }
        out.assign(v.size(), V{});
        for (std::size_t i = 0; i < v.size(); ++i) each(v[i], path + "/" + std::to_string(i), out, i);
    }

    // `owner` is the component's path; the field's own path is only built when it is needed.
    void field(const FieldInfo& f, void* dst, const json& v, const std::string& owner,
               const std::string& key) {
        auto at = [&] { return owner + "/" + key; };
        auto bad = [&] { ctx_.error(at(), std::string("expected ") + fieldTypeName(f.type)); };
        switch (f.type) {
            case FieldType::Int:
                if (v.is_number_integer() && v.get<long long>() >= std::numeric_limits<int>::min() &&
                    v.get<long long>() <= std::numeric_limits<int>::max())
                    *static_cast<int*>(dst) = v.get<int>();
                else bad();
                break;
            case FieldType::Float:
                if (!readFloat(v, *static_cast<float*>(dst))) bad();
                break;
            case FieldType::Bool:
                if (v.is_boolean()) *static_cast<bool*>(dst) = v.get<bool>();
                else bad();
                break;
            case FieldType::Text:
                if (v.is_string()) *static_cast<std::string*>(dst) = v.get_ref<const std::string&>();
                else bad();
                break;
            case FieldType::Vec2: {
                float n[2];
                if (readNumbers(v, 2, 2, n)) *static_cast<Vec2*>(dst) = {n[0], n[1]};
                else bad();
                break;
            }
            case FieldType::Vec3: {
                float n[3] = {0, 0, 0};
                if (readNumbers(v, 2, 3, n)) *static_cast<Vec3*>(dst) = {n[0], n[1], n[2]};
                else bad();
                break;
            }
            case FieldType::Colour:
                if (!readColour(v, *static_cast<Colour*>(dst))) bad();
                break;
            case FieldType::Object: {
                auto* r = static_cast<Ref*>(dst);
                reference(v, at(), [r](Ref x) { *r = x; });
                break;
            }
            case FieldType::BehaviourRef: {
                auto* h = static_cast<HandleBase*>(dst);
                reference(v, at(), [h, &f](Ref x) { h->set(findBehaviour(x, f)); }, &f);
                break;
            }
            case FieldType::ObjectList: {
                auto& out = *static_cast<std::vector<Ref>*>(dst);
                list(v, at(), out, [&](const json& e, const std::string& p, std::vector<Ref>& o, std::size_t i) {
                    // The vector is sized before any fixup runs, so the element address is stable.
                    Ref* slot = &o[i];
                    reference(e, p, [slot](Ref x) { *slot = x; });
                });
                break;
            }
            case FieldType::IntList:
                list(v, at(), *static_cast<std::vector<int>*>(dst),
                     [&](const json& e, const std::string& p, std::vector<int>& o, std::size_t i) {
                         if (e.is_number_integer()) o[i] = e.get<int>();
                         else ctx_.error(p, "expected an integer");
                     });
                break;
            case FieldType::FloatList:
                list(v, at(), *static_cast<std::vector<float>*>(dst),
                     [&](const json& e, const std::string& p, std::vector<float>& o, std::size_t i) {
                         if (!readFloat(e, o[i])) ctx_.error(p, "expected a number");
                     });
                break;
            case FieldType::TextList:
                list(v, at(), *static_cast<std::vector<std::string>*>(dst),
                     [&](const json& e, const std::string& p, std::vector<std::string>& o, std::size_t i) {
                         if (e.is_string()) o[i] = e.get<std::string>();
                         else ctx_.error(p, "expected a string");
                     });
                break;
            case FieldType::Data:
                static_cast<JsonData*>(dst)->value = std::make_shared<const json>(v);
                break;
        }
    }

    World& world_;
    Resources& resources_;
    Ctx& ctx_;
};

void finish(Ctx& ctx) {
    for (auto& fix : ctx.fixups) fix();
    for (auto& [b, path] : ctx.loaded) {
        std::vector<std::string> problems;
        try {
            b->prepare(problems);
        } catch (const std::exception& e) {
            // Structured data read with the JSON library throws on a wrong shape: a load error.
            problems.push_back(withoutJsonPrefix(e.what()));
        }
        for (auto& p : problems) {
            // "/inner/pointer: reason" points inside the component (structured data fields).
            std::size_t split = p.find(": ");
            if (!p.empty() && p[0] == '/' && split != std::string::npos)
                ctx.error(path + p.substr(0, split), p.substr(split + 2));
            else
                ctx.error(path, p);
        }
    }
}

}  // namespace

std::vector<Ref> SceneLoader::loadScene(const json& doc, const std::string& file, Realm realm,
                                        std::vector<std::string>& errors) {
    Ctx ctx{file, errors, realm, {}, {}, {}};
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
    finish(ctx);
    return roots;
}

Ref SceneLoader::loadTemplate(const json& doc, const std::string& file, std::vector<std::string>& errors) {
    Ctx ctx{file, errors, Realm::Template, {}, {}, {}};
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

json SceneLoader::readFile(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ": cannot be read");
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return json::parse(ss.str());
    } catch (const json::parse_error& e) {
        errors.push_back(path + ": not valid JSON: " + withoutJsonPrefix(e.what()));
        return nullptr;
    }
}

}  // namespace eng
