#pragma once
// What a watched run shows above the game played back: a "Replay" mark, the recorded inputs lit
// up on a strip of keys and on the level's own on-screen controls, and a Close control.
#include <string>
#include <utility>
#include <vector>

#include "engine/object/world.hpp"
#include "engine/ui/image.hpp"

namespace eng {
class Input;
}  // namespace eng

namespace app {

class WatchOverlay {
public:
    /// Made in `world` (the game played back); Close sets `closing`.
    WatchOverlay(eng::World& world, bool& closing);
    WatchOverlay(const WatchOverlay&) = delete;
    /// Lights what the recording holds down now (call after each frame played).
    void light(eng::Input& in);
    /// Whether a press at (x, y), window pixels, is on the Close control.
    bool onClose(float x, float y) const;

private:
    eng::World& world_;
    eng::Ref root_, close_;
    eng::Image* lights_[5] = {};
    // The level's controls as they were drawn before they were lit.
    std::vector<std::pair<eng::Ref, eng::Colour>> drawn_;
};

}  // namespace app
