/*
 * Setter and getter share one pointer, null until first set.
 */
#include "engine/base/sdk/game_services.hpp"

namespace eng::sdk {

namespace {
GameServices* g_social = nullptr;
}

GameServices* socialPlatform() {
    return g_social;
}
// Never deletes the previous platform; ownership stays outside.
void setSocialPlatform(GameServices* platform) {
    g_social = platform;
}

}  // namespace eng::sdk
