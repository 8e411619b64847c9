// Places a level's set-up and its reset after a spike both use: the paper goes back where the
// level first put it.
#pragma once

#include "engine/object/math.hpp"

namespace game {

constexpr eng::Vec2 kLevel6HiddenPaper{8.5f, -8.26f};    // behind the grass
constexpr eng::Vec2 kLevel11UnseenPaper{-4.6f, 6.01f};   // there, but not drawn
constexpr eng::Vec2 kLevel19UnseenPaper{16.63f, 8.96f};  // shown by the pause
constexpr eng::Vec2 kLevel23SecretPaper{9.23f, 10.23f};  // up in the secret layer
constexpr eng::Vec2 kLevel24PaperPastLasers{16.48f, 5.49f};

}  // namespace game
