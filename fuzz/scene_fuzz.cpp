// Fuzz target: scene and template files through the loader, and a good load through frames.
// Built twice: `scene` mutates the parsed tree, `scene_text` (PAPERDOOR_FUZZ_TEXT) the text.
// An input is a JSON document: `{"objects": [...]}` loads as a scene (the level scene when it
// has more than a handful of objects, so the game manager's level rules run), `{"object": ...}`
// as a template that is then copied into an empty scene. A few frames with held keys follow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/systems.hpp"
#include "classes/classes.hpp"
#include "engine/engine.hpp"
#include "engine/scene/scene_loader.hpp"
#include "fuzz/json_mutator.hpp"
#include "game/game_settings.hpp"

#ifndef PAPERDOOR_ASSETS
#define PAPERDOOR_ASSETS "assets"
#endif

extern "C" __attribute__((weak)) std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size,
                                                              std::size_t maxSize);

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr int kFrames = 20;

void play(eng::Engine& engine, unsigned salt) {
    auto& input = engine.input();
    for (int i = 0; i < kFrames; ++i) {
        const unsigned frame = static_cast<unsigned>(i);
        input.setKey(eng::Key::Right, ((salt >> (frame % 8)) & 1u) != 0);
        input.setKey(eng::Key::Space, frame % 7 == salt % 7);
        engine.frame(1.0f / 60.0f);
    }
}

// One engine for the whole run: starting one (sound synthesis, templates read from disk) costs
// far more than a load. Each input starts from no scene, no kept objects and an empty store.
struct Game {
    eng::Engine engine;
    explicit Game(eng::EngineConfig config) : engine(std::move(config)) {
        eng::makeStandardSystems(engine);
        game::applyGameSettings(engine);
    }
    void reset() {
        std::vector<eng::Ref> kept = engine.world().roots(eng::Realm::Kept);
        for (const eng::Ref& r : kept) engine.world().destroyNow(r);
        std::vector<std::string> keys;
        for (const auto& [k, v] : engine.prefs().values()) keys.push_back(k);
        for (const auto& k : keys) engine.prefs().deleteKey(k);
        engine.input().releaseAll();
        engine.clock().timeScale = 1;
    }
};
Game* game_ = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::registerEngineClasses();
    game::registerGameClasses();
    eng::EngineConfig config;
    config.assets = PAPERDOOR_ASSETS;
    game_ = new Game(config);
    return 0;
}

#ifndef PAPERDOOR_FUZZ_TEXT
// The tree mutator keeps inputs valid JSON; the text target (scene_text) mutates bytes, so it
// reaches the parser's own refusals (a number too large for a double, a cut-off document).
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    return fuzz::mutateJson(data, size, maxSize < kMaxInput ? maxSize : kMaxInput, seed,
                            LLVMFuzzerMutate);
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return -1;
#ifdef PAPERDOOR_FUZZ_TEXT
    // Through the loader's own parse, as a scene or template file is read.
    std::vector<std::string> parseErrors;
    nlohmann::json doc = eng::SceneLoader::parseText(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", parseErrors);
    if (doc.is_null()) {
        if (parseErrors.empty()) return -1;  // the document `null`
        if (parseErrors.size() != 1 || parseErrors[0].rfind("fuzz.json: ", 0) != 0) std::abort();
        return 0;
    }
    if (!doc.is_object()) return -1;
#else
    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return -1;
#endif
    eng::Log::instance().clear();
    game_->reset();
    eng::Engine& engine = game_->engine;
    std::vector<std::string> errors;
    unsigned salt = static_cast<unsigned>(size * 2654435761u);

    if (doc.contains("objects")) {
        const auto& objects = doc["objects"];
        int index = objects.is_array() && objects.size() > 8 ? 1 : 0;
        if (index == 1) engine.prefs().setInt("levels", 1 + static_cast<int>(salt % 30));
        if (engine.loadSceneData(doc, "fuzz.json", index, errors)) play(engine, salt);
    } else if (doc.contains("object")) {
        eng::SceneLoader loader(engine.world(), engine.resources());
        std::vector<std::string> none;
        engine.loadSceneData(nlohmann::json{{"objects", nlohmann::json::array()}}, "empty.json", 0,
                             none);
        eng::Ref t = loader.loadTemplate(doc, "fuzz.json", errors);
        if (errors.empty() && t) {
            engine.world().instantiate(t, {0, 0});
            engine.world().instantiate(t, {1, 2});
            play(engine, salt);
        }
        engine.world().destroyNow(t);
    }
    return 0;
}
