#pragma once
#include "engine/render/view.hpp"

namespace eng {

class Renderer;
class World;

/// Draws every active canvas of the world and its elements, in order, scaled to the viewport.
void drawCanvases(Renderer& renderer, const World& world, PixelRect viewport);

}  // namespace eng
