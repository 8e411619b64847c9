#pragma once
#include <set>

#include "engine/platform/sdl/sdl_input.hpp"
#include "engine/render/view.hpp"

namespace eng {

class UiSystem;

/// Hands pointers to the UI relative to the picture, which sits inside the letterbox bars, and
/// remembers which are down so that losing the focus lifts each of them without a click.
class UiPointers {
public:
    /// An engine without a UI system (no on-screen controls): pointers go nowhere.
    explicit UiPointers(UiSystem* ui) : ui_(ui) {}
    /// Where the UI sits in the window, pixels: the UI's size and the pointers' origin.
    void setViewport(PixelRect viewport);
    PointerSink sink();

private:
    UiSystem* ui_;
    Vec2 origin_;
    std::set<int> held_;
};

}  // namespace eng
