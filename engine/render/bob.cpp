/*
 * Each update overwrites the sprite's vertical offset with a sine of game time.
 */
#include "engine/render/bob.hpp"

#include <cmath>

#include "engine/object/world.hpp"
#include "engine/render/sprite.hpp"

namespace eng {

void Bob::onUpdate() {
    Sprite* sprite = gameObject().get<Sprite>();
    // Written negated so that a NaN period stops here too.
    if (!sprite || !(period > 0)) return;
    double phase = std::fmod(gameObject().world().now() / period, 1.0);
    sprite->offset.y = 0.5f * height * static_cast<float>(std::sin(phase * 6.283185307179586));
}

}  // namespace eng
