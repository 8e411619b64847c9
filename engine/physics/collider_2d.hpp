#pragma once
#include <array>
#include <cstdint>

#include "engine/object/behaviour.hpp"
#include "engine/reflect/reflect.hpp"

namespace eng {

/// One primitive of a collider's outline, in the object's frame (world units, scale applied).
struct ColliderShape {
    enum class Kind : std::uint8_t { Box, Circle };
    Kind kind = Kind::Box;
    Vec2 centre;
    Vec2 half;         // box half extents
    float radius = 0;  // circle radius
    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

/// The primitives a collider is made of; a degenerate size gives none.
struct ColliderShapes {
    static constexpr int kMax = 3;
    std::array<ColliderShape, kMax> items{};
    int count = 0;
    void add(const ColliderShape& s) {
        if (count < kMax) items[static_cast<std::size_t>(count++)] = s;
    }
    friend bool operator==(const ColliderShapes& a, const ColliderShapes& b) {
        if (a.count != b.count) return false;
        for (std::size_t i = 0; i < static_cast<std::size_t>(a.count); ++i)
            if (!(a.items[i] == b.items[i])) return false;
        return true;
    }
};

/// Base of the 2D colliders: part of the nearest Rigidbody2D on its object or an ancestor, else
/// static. `enabled()` puts it in and out of the world; `isTrigger` makes it a zone (no blocking).
class Collider2D : public Behaviour {
public:
    Vec2 offset;  // world units in the object's frame, before scale
    bool isTrigger = false;
    float friction = 0.4f;  // 0 slides freely (a character along walls)

    static void reflect(ClassBuilder<Collider2D>& c) {
        c.field("offset", &Collider2D::offset)
            .field("isTrigger", &Collider2D::isTrigger)
            .field("friction", &Collider2D::friction);
    }

    /// The outline for an object of lossy scale `scale` (sizes use its magnitude).
    virtual ColliderShapes shapes(Vec2 scale) const = 0;

    void onCreate() override;
    void onDestroy() override;

protected:
    void checkFriction(std::vector<std::string>& problems) const;
    Vec2 scaledOffset(Vec2 scale) const { return {offset.x * scale.x, offset.y * scale.y}; }
};

}  // namespace eng
