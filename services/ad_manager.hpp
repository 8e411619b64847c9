#pragma once
#include <string>

#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// The advertising front: one lives on across scene loads; the level start shows its banner.
class AdManager : public GameBehaviour {
    ENG_BEHAVIOUR(AdManager)
    static void reflect(eng::ClassBuilder<AdManager>& c);

    static eng::Handle<AdManager> Instance;

    void onCreate() override;
    void onDestroy() override;
    void showBanner();
    void hidebanner();

    bool bannerShown = false;
};

}  // namespace game
