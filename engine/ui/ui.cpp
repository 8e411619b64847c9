/*
 * Adds the UI classes to the shared registry, one call for each class.
 */
#include "engine/ui/ui.hpp"

namespace eng {

void registerUiClasses() {
    auto& r = Registry::instance();
    r.add<Canvas>();
    r.add<UiRect>();
    r.add<Label>();
    r.add<Image>();
    r.add<Button>();
    r.add<HoldButton>();
    r.add<JumpButton>();
    r.add<AxisTouchButton>();
    r.add<Preview>();
}

}  // namespace eng
