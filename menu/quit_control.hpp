#pragma once
#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// The main menu's Quit control: a desktop program offers one; a browser page cannot quit, so
/// there the control hides itself.
class QuitControl : public GameBehaviour {
    ENG_BEHAVIOUR(QuitControl)

    static void reflect(eng::ClassBuilder<QuitControl>& c) { c.op("Quit", &QuitControl::Quit); }

    void onStart() override;
    void Quit();
};

}  // namespace game
