#pragma once
// The UI layer: canvases, elements, labels, images and on-screen controls.
#include "engine/ui/axis_touch_button.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/hold_button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/preview.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

/// Registers Canvas, UiRect, Label, Image, Button, HoldButton, JumpButton, AxisTouchButton and
/// Preview.
void registerUiClasses();

}  // namespace eng
