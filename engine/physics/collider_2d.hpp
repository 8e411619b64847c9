#pragma once
#include <array>
#include <cstdint>
#include <cstring>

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

/// The editor values a collider's fixtures come from: any change rebuilds them. Compared bit
/// for bit, as it is compared for every collider at every step.
struct ColliderInputs {
    Vec2 offset;
    Vec2 size;  // the kind's own size (a circle's radius in x)
    float friction = 0;
    std::uint32_t switches = 0;  // isTrigger, then the kind's own (a capsule's upright)

    ColliderInputs(Vec2 offset, Vec2 size, float friction, bool isTrigger, bool own)
        : offset(offset),
          size(size),
          friction(friction),
          switches((isTrigger ? 1u : 0u) | (own ? 2u : 0u)) {}
    ColliderInputs() = default;
    friend bool operator==(const ColliderInputs& a, const ColliderInputs& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
};
static_assert(sizeof(ColliderInputs) == 6 * sizeof(float), "no padding to compare");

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
    virtual ColliderInputs inputs() const = 0;

    void onCreate() override;
    void onDestroy() override;

protected:
    void checkFriction(std::vector<std::string>& problems) const;
    Vec2 scaledOffset(Vec2 scale) const { return {offset.x * scale.x, offset.y * scale.y}; }
};

}  // namespace eng
