/*
 * Shifts window positions by the viewport's origin before they reach the UI, and tracks pressed
 * ids so that they can be cancelled together.
 */
#include "engine/platform/sdl/pointers.hpp"

#include "engine/ui/ui_system.hpp"

namespace eng {

void UiPointers::setViewport(PixelRect viewport) {
    origin_ = {static_cast<float>(viewport.x), static_cast<float>(viewport.y)};
    if (ui_) ui_->setWindowSize(viewport.w, viewport.h);
}

// The handlers capture `this`, so the object must stay alive and unmoved while the sink is in use.
PointerSink UiPointers::sink() {
    if (!ui_) return {};
    return {[this](int id, Vec2 p) { held_.insert(id), ui_->pointerDown(id, p - origin_); },
            [this](int id, Vec2 p) { ui_->pointerMove(id, p - origin_); },
            [this](int id, Vec2 p) { held_.erase(id), ui_->pointerUp(id, p - origin_); },
            [this] {
                // Nothing counts as clicked.
                for (int id : held_) ui_->pointerCancel(id);
                held_.clear();
            }};
}

}  // namespace eng
