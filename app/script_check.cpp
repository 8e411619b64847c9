/*
 * Checks a parsed script against the registered classes and the number of scenes without running
 * it. checkScript goes through the commands in order and stops at the first that names an unknown
 * class, operation, field or scene, or expects a value of the wrong form. valueFits judges that
 * form from the field's type.
 */
#include "app/script_parse.hpp"
#include "engine/reflect/reflect.hpp"

namespace app::script {

namespace {

// The forms `expect field` values take, so a typo fails before anything runs.
bool valueFits(const eng::FieldInfo& f, const Word& v) {
    // Splits the value again to count its parts: a Vec3 needs three unquoted numbers, so "1 2 3"
    // fits and "1 2" does not.
    auto numbers = [&](std::size_t count) {
        std::string err;
        auto words = splitWords(v.text, err);
        if (v.quoted || !words || words->size() != count) return false;
        float x;
        for (const Word& w : *words)
            if (!parseFloat(w, x)) return false;
        return true;
    };
    int i;
    float x;
    switch (f.type) {
        case eng::FieldType::Int: return parseInt(v, i);
        case eng::FieldType::Float: return parseFloat(v, x);
        // Only the bare words count; 1, 0 and a quoted "true" are refused.
        case eng::FieldType::Bool: return !v.quoted && (v.text == "true" || v.text == "false");
        case eng::FieldType::Vec2: return numbers(2);
        case eng::FieldType::Vec3: return numbers(3);
        case eng::FieldType::Colour: return numbers(4);
        // Other field types are not checked here, so any text passes.
        default: return true;
    }
}

}  // namespace

bool checkScript(const Script& script, const eng::Registry& registry, int sceneCount,
                 std::string& error) {
    // Returns false so that a caller can report and leave in one statement. The message has the
    // form file:line: reason.
    auto fail = [&](const Command& c, const std::string& reason) {
        error = script.file + ":" + std::to_string(c.line) + ": " + reason;
        return false;
    };
    for (const Command& c : script.commands) {
        switch (c.kind) {
            case Kind::Call: {
                // Splits at the first dot: "Door.Open" looks for operation Open in class Door.
                // Without a dot the operation is looked up in GameManager.
                if (auto dot = c.text.find('.'); dot != std::string::npos) {
                    std::string cls = c.text.substr(0, dot), op = c.text.substr(dot + 1);
                    const eng::ClassInfo* info = registry.find(cls);
                    if (!info) return fail(c, "unknown class '" + cls + "'");
                    if (!info->op(op)) return fail(c, "unknown operation '" + op + "' of " + cls);
                    // Leaves the switch, not just the if; without it the full dotted text would
                    // also be looked up in GameManager and fail.
                    break;
                }
                const eng::ClassInfo* gm = registry.find("GameManager");
                if (!gm) return fail(c, "no GameManager class to call '" + c.text + "' on");
                if (!gm->op(c.text))
                    return fail(c, "unknown operation '" + c.text + "' of GameManager");
                break;
            }
            case Kind::PrintLevel:
            case Kind::ExpectLevel: {
                const eng::ClassInfo* gm = registry.find("GameManager");
                if (!gm) break;  // no manager at all reads as none
                const eng::FieldInfo* f = gm->field("CurrentLevel");
                // The type matters as well as the name, because currentLevel() gives a level only
                // for an Int field and would otherwise read as none.
                if (!f || f->type != eng::FieldType::Int)
                    return fail(c, "GameManager has no integer field CurrentLevel");
                break;
            }
            case Kind::PrintField:
            case Kind::PrintStatic:
            case Kind::ExpectField:
            case Kind::ExpectStatic: {
                bool isStatic = c.kind == Kind::PrintStatic || c.kind == Kind::ExpectStatic;
                const eng::ClassInfo* info = registry.find(c.path.cls);
                if (!info) return fail(c, "unknown class '" + c.path.cls + "'");
                const eng::FieldInfo* f =
                    isStatic ? info->staticField(c.path.field) : info->field(c.path.field);
                if (!f)
                    return fail(c, std::string(isStatic ? "no static field '" : "no field '") +
                                       c.path.field + "' in " + c.path.cls);
                bool expecting = c.kind == Kind::ExpectField || c.kind == Kind::ExpectStatic;
                // Print commands have no value to check, so only the expect forms are tested.
                if (expecting && !valueFits(*f, c.value))
                    return fail(c, c.path.cls + "." + c.path.field + " holds " +
                                       eng::fieldTypeName(f->type) + "; '" + c.value.text +
                                       "' is not one");
                break;
            }
            case Kind::Load:
                // Build indices start at 0: with three scenes, 2 passes and 3 fails.
                if (c.number >= sceneCount)
                    return fail(c, "no scene with build index " + std::to_string(c.number) +
                                       " (the game has " + std::to_string(sceneCount) + ")");
                break;
            // The other commands name nothing that the registry or scene count could confirm.
            default: break;
        }
    }
    return true;
}

}  // namespace app::script
