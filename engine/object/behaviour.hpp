#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/game_object.hpp"
#include "engine/object/sequence.hpp"

namespace eng {

struct ClassInfo;
class Engine;

/// Base of every component. The engine calls the handlers at fixed moments of the frame.
class Behaviour {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : enabled_(o.enabled_) {}
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour() = default;

    GameObject& gameObject() const { return *owner_; }
    /// The engine that runs this behaviour's world; throws MissingObject when there is none (a
    /// world of its own: asset checks, tests).
    Engine& engine() const;
    Ref object() const { return owner_ ? owner_->ref() : Ref{}; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

    // Written by ENG_BEHAVIOUR from the class's reflection.
    virtual const ClassInfo& classInfo() const = 0;
    virtual std::unique_ptr<Behaviour> clone() const = 0;
    virtual const char* className() const = 0;
    /// Rewrites every object reference the behaviour's fields hold through `map` (copies).
    virtual void remapRefs(const std::function<Ref(Ref)>& map) = 0;

    /// When the object is created (first time it is active).
    virtual void onCreate() {}
    /// When its scene starts: before the object's first frame handler.
    virtual void onStart() {}
    /// Once per frame.
    virtual void onUpdate() {}
    /// Once per fixed physics step (50 Hz).
    virtual void onFixedUpdate() {}
    /// When the object is removed or its scene unloaded.
    virtual void onDestroy() {}
    /// Every physics step while a solid contact with `other` lasts.
    virtual void onContactStay(GameObject& other) { (void)other; }
    /// When a solid contact with `other` ends.
    virtual void onContactEnd(GameObject& other) { (void)other; }
    /// Trigger zone entered / occupied (every step) / left.
    virtual void onZoneEnter(GameObject& other) { (void)other; }
    virtual void onZoneStay(GameObject& other) { (void)other; }
    virtual void onZoneExit(GameObject& other) { (void)other; }

    /// After a scene or template file has been read into this behaviour (references resolved):
    /// check the values and build derived state. Each problem is appended as a reason; one may
    /// start with a pointer inside the component: `/controller/default: unknown state 'Ajar'`.
    virtual void prepare(std::vector<std::string>& problems) { (void)problems; }

    /// Runs the sequence at once up to its first wait; it ends with this object.
    void startSequence(Sequence seq);

    /// Its scene start (onStart) has run.
    bool started() const { return started_; }

private:
    friend class World;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
};

/// Type-erased part of a behaviour handle: the object and the behaviour's index on it.
struct HandleBase {
    Ref obj;
    std::uint16_t slot = 0;
    Behaviour* raw() const {
        GameObject* o = obj.get();
        return o ? o->behaviour(slot) : nullptr;
    }
    void set(const Behaviour* b);
};

/// Handle to a behaviour of type T; compares equal to none once its object is removed.
template <class T>
class Handle : public HandleBase {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* b) { set(b); }
    T* get() const { return dynamic_cast<T*>(raw()); }
    T* operator->() const {
        T* t = get();
        if (!t) throw MissingObject(std::string("missing ") + T::kClassName);
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    Ref object() const { return get() ? obj : Ref{}; }
};

}  // namespace eng
