#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/base/platform.hpp"
#include "engine/base/prefs.hpp"
#include "engine/base/random.hpp"
#include "engine/base/sdk/sdks.hpp"
#include "engine/base/services.hpp"
#include "engine/input/input.hpp"
#include "engine/object/world.hpp"
#include "engine/scene/resources.hpp"
#include "engine/time/clock.hpp"

namespace eng {

/// A subsystem plugged into the frame loop (physics, animation, UI, audio, rendering).
class System {
public:
    virtual ~System() = default;
    /// Input phase, before the input layer reads its devices (pointers on controls).
    virtual void beginFrame(float unscaledDt) { (void)unscaledDt; }
    /// After the per-step handlers of one fixed step.
    virtual void fixedStep(float dt) { (void)dt; }
    /// After the per-frame handlers and the sequences (animation).
    virtual void afterUpdate(float dt) { (void)dt; }
    /// Draws the frame `alpha` (0..1) of a fixed step past the last step (World::drawnPosition).
    virtual void render(float alpha) { (void)alpha; }
    /// The scene's objects are gone; drop whatever refers to them.
    virtual void sceneUnloaded() {}
};

/// Watches frames from outside the loop (a session recording): told the real seconds of each
/// frame as it starts, and when it has ended.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void frameStarting(float realSeconds) = 0;
    virtual void frameEnded() = 0;
};

struct EngineConfig {
    std::string assets = "assets";               // folder with scenes/ and resources/
    std::string prefsPath;                       // empty: an in-memory store
    std::optional<Prefs::Storage> prefsStorage;  // when set, the store lives there instead
    std::uint32_t seed = 12345;
    std::vector<std::string> buildScenes = {"scenes/menu.json", "scenes/level.json"};
};

/// The engine: owns the world, clock, input, preferences, scenes and the systems plugged into
/// its frame loop, and runs that loop. Behaviours reach it through their object's world.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    Engine(const Engine&) = delete;
    ~Engine();

    World& world() { return world_; }
    Clock& clock() { return clock_; }
    Input& input() { return input_; }
    Prefs& prefs() { return *prefs_; }
    Random& random() { return random_; }
    Resources& resources() { return resources_; }
    Services& services() { return services_; }
    /// The ad networks' and the game services' SDKs; throws MissingObject when none are plugged in.
    sdk::Sdks& sdks();
    void setSdks(std::unique_ptr<sdk::Sdks> sdks) { sdks_ = std::move(sdks); }
    bool hasSdks() const { return sdks_ != nullptr; }
    const EngineConfig& config() const { return config_; }

    /// Loads every build scene and template into a scratch world; true when all are valid.
    bool validateAssets(std::vector<std::string>& errors);
    /// Loads a build scene at once (start-up, tests). False with errors when it cannot.
    bool loadScene(int buildIndex, std::vector<std::string>& errors);
    /// Loads scene data given directly (tests); build index as given.
    bool loadSceneData(const nlohmann::json& doc, const std::string& name, int buildIndex,
                       std::vector<std::string>& errors);
    /// Requests a scene: it loads after the current operation, at the end of the frame.
    void requestScene(int buildIndex) { pendingScene_ = buildIndex; }
    int activeScene() const { return activeScene_; }
    int sceneCount() const { return static_cast<int>(config_.buildScenes.size()); }

    /// Runs one frame of `realSeconds` (input, fixed steps, frame handlers, sequences,
    /// animation, render, removals, a requested scene load).
    void frame(float realSeconds);
    /// Plugs a system into the frame loop after the others (once; the caller keeps it).
    void addSystem(System* s);
    void removeSystem(System* s);
    /// Makes a system of type T, plugs it in after the others and keeps it until the engine
    /// ends (systems made last go first).
    template <class T, class... Args>
    T& makeSystem(Args&&... args) {
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T& system = *made;
        addSystem(&system);
        owned_.push_back(std::move(made));
        return system;
    }
    /// The plugged-in system of type T (the first one), or null.
    template <class T>
    T* system() const {
        for (System* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    void quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    /// One observer at most; nullptr removes it.
    void setFrameObserver(FrameObserver* o) { observer_ = o; }
    /// True while `frame` runs: inputs fed now come from the game itself, not from outside.
    bool inFrame() const { return inFrame_; }

private:
    void switchScene(int buildIndex);
    const nlohmann::json* sceneDoc(int buildIndex, std::vector<std::string>& errors);

    EngineConfig config_;
    // Before the world: the game's fronts hold SDK objects until the world ends them.
    std::unique_ptr<sdk::Sdks> sdks_;
    World world_;
    Clock clock_;
    Input input_;
    std::unique_ptr<Prefs> prefs_;
    Random random_;
    Resources resources_;
    Services services_;
    std::vector<System*> systems_;
    std::vector<std::unique_ptr<System>> owned_;
    std::vector<Behaviour*> scratch_;
    std::vector<std::unique_ptr<nlohmann::json>> docs_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    bool quit_ = false;
    bool inFrame_ = false;
    FrameObserver* observer_ = nullptr;
};

enum class FrameResult { Drawn, Skipped, Stop };

/// One frame of the game on `platform`: events in, simulate, draw, present. Every platform's
/// loop (or a browser's frame callback) calls it once per frame. Stop once the game is to end.
FrameResult frameStep(Engine& engine, Platform& platform);

}  // namespace eng
