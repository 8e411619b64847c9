#pragma once

namespace eng {

/// Registers the render layer's behaviour classes (Sprite, Camera, Bob) with the class registry.
void registerRenderClasses();

}  // namespace eng
