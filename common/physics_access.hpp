#pragma once
// The game's view of a character's or floor's collider: the first 2D collider on the object.
#include "common/engine_access.hpp"
#include "engine/physics/colliders.hpp"

namespace game {

inline eng::Collider2D& collider2D(eng::Ref obj) {
    return need<eng::Collider2D>(obj);
}
inline eng::BoxCollider2D& boxCollider2D(eng::Ref obj) {
    return need<eng::BoxCollider2D>(obj);
}

}  // namespace game
