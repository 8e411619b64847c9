/*
 * Puts the sprite, camera and bob behaviours into the one shared registry, each by its type alone.
 */
#include "engine/render/render.hpp"

#include "engine/reflect/reflect.hpp"
#include "engine/render/bob.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"

namespace eng {

void registerRenderClasses() {
    Registry::instance().add<Sprite>();
    Registry::instance().add<Camera>();
    Registry::instance().add<Bob>();
}

}  // namespace eng
