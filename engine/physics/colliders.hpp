#pragma once
#include "engine/physics/collider_2d.hpp"

namespace eng {

/// Axis-aligned box in the object's frame (turns with the object), `size` in world units.
class BoxCollider2D final : public Collider2D {
    ENG_BEHAVIOUR(BoxCollider2D)
public:
    Vec2 size{1, 1};

    static void reflect(ClassBuilder<BoxCollider2D>& c) {
        c.base<Collider2D>().field("size", &BoxCollider2D::size);
    }
    ColliderShapes shapes(Vec2 scale) const override;
    ColliderInputs inputs() const override { return {offset, size, friction, isTrigger, false}; }
    void prepare(std::vector<std::string>& problems) override;
};

/// Circle of `radius` world units; scaled by the larger of the object's scale axes.
class CircleCollider2D final : public Collider2D {
    ENG_BEHAVIOUR(CircleCollider2D)
public:
    float radius = 0.5f;

    static void reflect(ClassBuilder<CircleCollider2D>& c) {
        c.base<Collider2D>().field("radius", &CircleCollider2D::radius);
    }
    ColliderShapes shapes(Vec2 scale) const override;
    ColliderInputs inputs() const override {
        return {offset, {radius, 0}, friction, isTrigger, false};
    }
    void prepare(std::vector<std::string>& problems) override;
};

/// Capsule of `size` = width x height world units: two circles joined by a box, upright
/// (round top and bottom) or lying. Narrower than round it is a single circle.
class CapsuleCollider2D final : public Collider2D {
    ENG_BEHAVIOUR(CapsuleCollider2D)
public:
    Vec2 size{0.5f, 1};
    bool upright = true;

    static void reflect(ClassBuilder<CapsuleCollider2D>& c) {
        c.base<Collider2D>()
            .field("size", &CapsuleCollider2D::size)
            .field("upright", &CapsuleCollider2D::upright);
    }
    ColliderShapes shapes(Vec2 scale) const override;
    ColliderInputs inputs() const override { return {offset, size, friction, isTrigger, upright}; }
    void prepare(std::vector<std::string>& problems) override;
};

}  // namespace eng
