#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace eng {

class GameObject;

/// Thrown by an operation through a handle whose object is gone. The engine catches it at the
/// handler boundary, logs it and goes on with the next handler.
struct MissingObject : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Generational handle to a scene object or template. It never dangles: once the object is
/// removed (or its slot reused) the handle compares equal to none.
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

    /// The object, or nullptr once it has been removed.
    GameObject* get() const;
    /// The object; throws MissingObject when it is gone.
    GameObject* operator->() const;
    GameObject& operator*() const { return *operator->(); }

    bool alive() const { return get() != nullptr; }
    explicit operator bool() const { return alive(); }
    std::uint32_t index() const { return index_; }
    std::uint32_t generation() const { return generation_; }

    /// Like common engines: two handles to removed objects are both "none", so they are equal.
    friend bool operator==(const Ref& a, const Ref& b) {
        bool la = a.alive(), lb = b.alive();
        if (!la || !lb) return la == lb;
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.alive(); }

    /// Same slot and generation, alive or not (for bookkeeping, not for game logic).
    bool sameId(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }

private:
    std::uint32_t index_ = 0;  // 0 is none
    std::uint32_t generation_ = 0;
};

}  // namespace eng
