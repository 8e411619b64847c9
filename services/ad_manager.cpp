#include "services/ad_manager.hpp"

#include "common/engine_access.hpp"

namespace game {

eng::Handle<AdManager> AdManager::Instance;

void AdManager::reflect(eng::ClassBuilder<AdManager>& c) {
    c.staticField("Instance", &Instance).field("bannerShown", &AdManager::bannerShown, eng::Private);
}

void AdManager::onCreate() {
    if (Instance && Instance.get() != this) {
        world().destroyAtFrameEnd(object());
        return;
    }
    Instance = this;
    world().keep(object());
}

void AdManager::onDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

// The ad networks come with the advertising work; the banner state is kept for the screen.
void AdManager::showBanner() { bannerShown = true; }
void AdManager::hidebanner() { bannerShown = false; }

}  // namespace game
