#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/object/behaviour.hpp"
#include "engine/object/game_object.hpp"
#include "engine/object/scheduler.hpp"

namespace eng {

class Engine;

/// Owns every object: the loaded scene, the kept objects and the templates. Handles resolve
/// through the world they were made in.
class World {
public:
    World();
    World(const World&) = delete;
    ~World();

    /// The engine that runs this world; null for a world of its own (asset checks, tests).
    Engine* engine() const { return engine_; }
    void setEngine(Engine* engine) { engine_ = engine; }

    /// A bare object with no behaviours, appended to the roots of its realm (or under `parent`).
    Ref create(std::string name, Realm realm = Realm::Scene, Ref parent = {});
    GameObject* resolve(std::uint32_t index, std::uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.obj.get() : nullptr;
    }
    GameObject* resolve(const Ref& r) const { return resolve(r.index(), r.generation()); }

    /// Copies `original` (its whole subtree, behaviours and editor values) into the scene at the
    /// world position, rotation identity, then runs the creation handlers. References inside the
    /// copied subtree point to the copies.
    Ref instantiate(Ref original, Vec2 position);
    Ref instantiate(Ref original);
    /// Copies a subtree without running handlers (the scene loader awakens it afterwards).
    Ref cloneSubtree(Ref original, Realm realm, Ref parent);

    void destroyNow(Ref obj);
    /// Removed when the frame ends; lookups still find it until then.
    void destroyAtFrameEnd(Ref obj);
    /// Removed at the end of the frame in which `seconds` of game time have passed since now().
    void destroyAfter(Ref obj, float seconds);
    /// Keeps a root object (and its subtree) across scene loads.
    void keep(Ref obj);

    /// First active object with this name / tag, in scene order, then the kept objects.
    Ref findByName(std::string_view name) const;
    Ref findByTag(std::string_view tag) const;
    void findAllByTag(std::string_view tag, std::vector<Ref>& out) const;
    template <class T>
    T* findBehaviour() const {
        T* found = nullptr;
        visitActive([&](GameObject& o) {
            if (auto* t = o.get<T>(); t && t->enabled()) found = t;
            return found == nullptr;
        });
        return found;
    }
    /// Visits active objects in scene order; the visitor returns false to stop.
    void visitActive(const std::function<bool(GameObject&)>& fn) const;
    const std::vector<Ref>& roots(Realm r) const { return roots_[static_cast<int>(r)]; }

    int internTag(std::string_view tag);
    int lookupTag(std::string_view tag) const;  // -1 when never used
    const std::string& tagName(int id) const { return tags_[static_cast<std::size_t>(id)]; }

    // Driven by the engine loop.
    /// Runs creation handlers over an active subtree and queues its scene-start handlers.
    void awaken(Ref root);
    void runPendingStarts();
    /// Active, enabled behaviours in scene order, gathered into `out` (cleared first).
    void collectBehaviours(std::vector<Behaviour*>& out) const;
    /// Calls a handler, catching and logging a missing-object error (or any other) by name.
    template <class F>
    void invoke(Behaviour& b, const char* handler, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            logHandlerError(b, handler, e.what());
        }
    }
    /// Marks for this frame's end every delayed removal that is due at game time now().
    void tickDelayed();
    void flushEndOfFrame();
    /// Removes every object of the scene realm (running their destroy handlers).
    void unloadScene();
    Scheduler& scheduler() { return scheduler_; }
    /// Game time in seconds (set by the engine loop), used for waits.
    double now() const { return now_; }
    void setNow(double t) { now_ = t; }
    std::size_t liveCount() const { return live_; }
    /// Bumped by every transform write anywhere (physics skips its sync while it is unchanged).
    std::uint64_t transformEpoch() const { return transformEpoch_; }
    void bumpTransformEpoch() { ++transformEpoch_; }
    // Drawing between fixed steps. Rules never read these poses: they see simulated positions.
    /// A fixed step left `o` at `at` (the physics layer for its bodies, a camera that follows in
    /// steps for itself): it is drawn between this pose and the one of the step before.
    void steppedTo(const GameObject& o, Vec2 at);
    /// `o` was put at `at` outside the steps (a new or teleported body): drawn there until its
    /// next steps.
    void placedAt(const GameObject& o, Vec2 at);
    /// The engine loop, after each fixed step. Poses not given in the last step are stale.
    void endStep() { ++steps_; }
    /// Where `o` is drawn at `alpha` (0..1) of the way from the last step to the next: between
    /// the last two stepped poses of it or of its nearest ancestor that has some, shifted with
    /// that ancestor; where it stands when that one was moved since, or its poses are stale.
    Vec2 drawnPosition(const GameObject& o, float alpha) const;
    /// True while unloadScene removes the scene's objects (systems skip per-object reactions).
    bool unloadingScene() const { return unloadingScene_; }

private:
    friend class GameObject;
    struct Slot {
        std::uint32_t generation = 1;
        std::unique_ptr<GameObject> obj;
    };
    Ref allocate(std::string name, Realm realm);
    std::vector<Ref>& rootList(Realm r) { return roots_[static_cast<int>(r)]; }
    void detach(GameObject& o);
    void attach(GameObject& o, Ref parent, std::size_t at = static_cast<std::size_t>(-1));
    void destroyTree(GameObject& o);
    void logHandlerError(Behaviour& b, const char* handler, const char* what);
    Ref cloneRec(GameObject& src, Realm realm, Ref parent, std::vector<std::pair<Ref, Ref>>& map);
    /// Scene then kept objects in pre-order, active or not, rebuilt after the tree changed.
    struct OrderEntry {
        GameObject* obj;
        std::uint32_t end;  // index just past its subtree
    };
    const std::vector<OrderEntry>& order() const;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<Ref> roots_[3];
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<Ref> endOfFrame_;
    struct Delayed {
        Ref obj;
        double due;  // game time
    };
    std::vector<Delayed> delayed_;
    std::vector<HandleBase> pendingStart_;
    std::vector<std::string> tags_;
    std::unordered_map<std::string, int> tagIds_;
    Scheduler scheduler_;
    double now_ = 0;
    struct StepPose {
        std::uint32_t generation = 0;  // of the object it belongs to; 0 is none
        std::uint64_t step = 0;        // the step it was given in
        Vec2 previous, current;
    };
    StepPose& stepPose(const GameObject& o);
    std::vector<StepPose> stepPoses_;  // by slot
    std::uint64_t steps_ = 0;
    Engine* engine_ = nullptr;
    std::uint32_t generationBase_ = 0;
    std::uint64_t transformEpoch_ = 0;
    bool unloadingScene_ = false;
    std::size_t live_ = 0;
    // Lookups and the frame's handler lists walk this flat copy of the tree instead of the tree.
    mutable std::vector<OrderEntry> order_;
    mutable std::size_t keptStart_ = 0;
    mutable bool orderDirty_ = true;
};

}  // namespace eng
