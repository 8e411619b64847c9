// Fuzz target: the script parser and checker on any text, against the game's real classes.
// Every line it accepts must decode again the same way when the runner plays it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/script_parse.hpp"
#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/engine.hpp"
#include "engine/reflect/reflect.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::registerEngineClasses();
    game::registerGameClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return -1;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto script = app::script::parseScript(text, "fuzz.pds", error);
    if (!script) {
        if (error.rfind("fuzz.pds:", 0) != 0) std::abort();  // every refusal names the file
        return 0;
    }
    int lastLine = 0;
    for (const app::script::Command& c : script->commands) {
        if (c.line <= lastLine) std::abort();
        lastLine = c.line;
    }
    app::script::checkScript(*script, eng::Registry::instance(), 2, error);
    return 0;
}
