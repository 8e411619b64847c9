/*
 * Runs the frame loop and loads scenes into the world. Within a frame, time moves first, then come
 * input, fixed steps, per-frame handlers, sequences, drawing and removals, with the systems called
 * in the order they were plugged in. A requested scene waits until all that is done, so it
 * replaces the old one when no handler of the frame is still running.
 */
#include "engine/engine.hpp"

#include <algorithm>

#include "engine/reflect/reflect.hpp"
#include "engine/scene/scene_loader.hpp"

namespace eng {

// Members are built in the order the class declares them, so `config_` must stay ahead of those
// that read it here. `docs_` gets one slot for each build scene.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      prefs_(config_.prefsStorage ? std::make_unique<Prefs>(*config_.prefsStorage)
                                  : std::make_unique<Prefs>(config_.prefsPath)),
      random_(config_.seed),
      resources_(world_, config_.assets + "/resources") {
    world_.setEngine(this);
    services_.quit = [this] { quit(); };
    services_.openLink = [](const std::string&) { return false; };
    docs_.resize(config_.buildScenes.size());
}

// Owned systems are unplugged and destroyed newest first, while the world and the older systems
// still exist. Systems the caller keeps are not destroyed.
Engine::~Engine() {
    while (!owned_.empty()) {
        removeSystem(owned_.back().get());
        owned_.pop_back();
    }
    world_.setEngine(nullptr);
}

// A system already plugged in is ignored, or it would run twice in each phase. Neither this nor
// `removeSystem` may be called from a system's callback, as the loops are walking the same list.
void Engine::addSystem(System* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}

sdk::Sdks& Engine::sdks() {
    if (!sdks_) throw MissingObject("no SDKs are plugged in");
    return *sdks_;
}

void Engine::removeSystem(System* s) {
    std::erase(systems_, s);
}

// Parses a scene on first use and keeps it; a failed read is not kept, so the next call tries
// again. The pointer stays good for the engine's life.
const nlohmann::json* Engine::sceneDoc(int index, std::vector<std::string>& errors) {
    if (index < 0 || index >= sceneCount()) {
        errors.push_back("no scene with build index " + std::to_string(index));
        return nullptr;
    }
    auto& slot = docs_[static_cast<std::size_t>(index)];
    if (!slot) {
        std::string path =
            config_.assets + "/" + config_.buildScenes[static_cast<std::size_t>(index)];
        auto doc = SceneLoader::readFile(path, errors);
        if (doc.is_null()) return nullptr;
        slot = std::make_unique<nlohmann::json>(std::move(doc));
    }
    return slot.get();
}

bool Engine::validateAssets(std::vector<std::string>& errors) {
    std::size_t before = errors.size();
    // Its objects' handles resolve in it, so the running world is untouched; its behaviours
    // check the files they name against this engine's assets.
    World scratch;
    scratch.setEngine(this);
    {
        // The inner block ends these templates before the scratch world they live in.
        Resources res(scratch, resources_.folder());
        for (auto& name : res.list()) res.load(name, errors);
        for (int i = 0; i < sceneCount(); ++i) {
            std::string file =
                config_.assets + "/" + config_.buildScenes[static_cast<std::size_t>(i)];
            if (const auto* doc = sceneDoc(i, errors)) {
                SceneLoader loader(scratch, res);
                loader.loadScene(*doc, file, Realm::Scene, errors);
            }
        }
    }
    return errors.size() == before;
}

// Errors don't stop the load: what could be built is still awakened, and the result is false.
// `errors` may hold older entries, so only its growth counts.
bool Engine::loadSceneData(const nlohmann::json& doc, const std::string& name, int buildIndex,
                           std::vector<std::string>& errors) {
    std::size_t before = errors.size();
    world_.unloadScene();
    for (auto* s : systems_) s->sceneUnloaded();
    SceneLoader loader(world_, resources_);
    std::vector<Ref> roots = loader.loadScene(doc, name, Realm::Scene, errors);
    // Set before the objects awaken, so their handlers already see the new index.
    activeScene_ = buildIndex;
    // Every object of the scene is created before any scene-start handler runs.
    for (const Ref& r : roots) world_.awaken(r);
    return errors.size() == before;
}

// When the document can't be read, the current scene stays loaded.
bool Engine::loadScene(int buildIndex, std::vector<std::string>& errors) {
    const nlohmann::json* doc = sceneDoc(buildIndex, errors);
    if (!doc) return false;
    std::string file =
        config_.assets + "/" + config_.buildScenes[static_cast<std::size_t>(buildIndex)];
    return loadSceneData(*doc, file, buildIndex, errors);
}

void Engine::switchScene(int buildIndex) {
    std::vector<std::string> errors;
    if (!loadScene(buildIndex, errors))
        for (auto& e : errors) logError(e);
}

void Engine::frame(float realSeconds) {
    if (observer_) observer_->frameStarting(realSeconds);
    inFrame_ = true;
    int steps = clock_.beginFrame(realSeconds);
    world_.scheduler().beginFrame();
    world_.setNow(clock_.time());
    float unscaled = clock_.unscaledDeltaTime();

    world_.runPendingStarts();
    // SDK answers come first: a screen they open takes this frame's pointers and keys.
    if (sdks_) sdks_->update(unscaled);
    for (auto* s : systems_) s->beginFrame(unscaled);
    input_.beginFrame(unscaled);

    // `steps` may be 0, and then no fixed handler runs this frame.
    for (int i = 0; i < steps; ++i) {
        clock_.setInFixedStep(true);
        // Collected afresh for each step, since the one before may have added behaviours. Activity
        // is tested just before each call because an earlier handler may have switched the next
        // one off.
        world_.collectBehaviours(scratch_);
        for (Behaviour* b : scratch_)
            if (b->isActiveAndEnabled())
                world_.invoke(*b, "onFixedUpdate", [b] { b->onFixedUpdate(); });
        for (auto* s : systems_) s->fixedStep(clock_.fixedDeltaTime);
        world_.endStep();
        clock_.setInFixedStep(false);
        // Behaviours made during this step get their start before the next step or the per-frame
        // handlers.
        world_.runPendingStarts();
    }

    world_.collectBehaviours(scratch_);
    for (Behaviour* b : scratch_)
        if (b->isActiveAndEnabled()) world_.invoke(*b, "onUpdate", [b] { b->onUpdate(); });

    world_.scheduler().resumeDue(clock_.time());
    for (auto* s : systems_) s->afterUpdate(clock_.deltaTime());
    // Drawn the fraction of a step past the last one, between the stepped poses.
    float alpha = std::clamp(clock_.interpolation(), 0.0f, 1.0f);
    for (auto* s : systems_) s->render(alpha);

    world_.tickDelayed();
    world_.flushEndOfFrame();
    if (pendingScene_ >= 0) {
        // Cleared before the load, so a request made by the new scene's own start handlers
        // survives and is served at the end of the next frame. Of several requests in one frame
        // the last wins.
        int index = std::exchange(pendingScene_, -1);
        switchScene(index);
    }
    inFrame_ = false;
    if (observer_) observer_->frameEnded();
}

// A skipped turn neither advances the engine nor presents. A frame in which the game asks to quit
// is still presented before Stop is returned.
FrameResult frameStep(Engine& engine, Platform& platform) {
    switch (platform.pollEvents()) {
        case Platform::Events::Quit: return FrameResult::Stop;
        case Platform::Events::Skip: return FrameResult::Skipped;
        case Platform::Events::Run: break;
    }
    engine.frame(platform.frameSeconds());
    platform.present();
    return engine.quitRequested() ? FrameResult::Stop : FrameResult::Drawn;
}

}  // namespace eng
