#pragma once
#include <vector>

#include "engine/render/view.hpp"

namespace eng {

class Renderer;
class World;
class Label;
struct UiElement;
struct Rect;

/// Draws every active canvas of the world and its elements, in order, scaled to the viewport.
/// `elements` is the caller's list to collect them in: cleared first, its capacity kept from one
/// frame to the next.
void drawCanvases(Renderer& renderer, const World& world, PixelRect viewport,
                  std::vector<UiElement>& elements);

/// Where the ink of `label`'s text on element `e` lands, in the element's window pixels, placed
/// as drawCanvases places it; false when there is no text to draw.
bool labelInk(Renderer& renderer, const Label& label, const UiElement& e, Rect& out);

}  // namespace eng
