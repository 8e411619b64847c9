#pragma once
// What the local SDK stand-ins put on screen, built from ordinary UI objects kept across scene
// loads, so the window, the runner's screenshots and the hit test all see them alike.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/sdk/ad_network.hpp"
#include "engine/object/ref.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/control.hpp"

namespace eng {
class World;
class Label;
}  // namespace eng

namespace eng::sdk {

/// A control of an SDK screen: a tap runs its callback.
class SdkButton : public Control {
    ENG_BEHAVIOUR(SdkButton)
    std::function<void()> onTap;
    static void reflect(ClassBuilder<SdkButton>& c) { c.base<Control>(); }

protected:
    void tapped() override {
        if (onTap) onTap();
    }
};

/// Above every canvas of the game's scenes.
constexpr int kBannerSortOrder = 1000, kOverlaySortOrder = 1001;

/// The placeholder banner strip (inactive until shown): `size` in reference pixels, at the
/// bottom centre of the screen.
Ref makeBannerStrip(World& world, AdSize size);

/// A full-screen ad overlay; `countdown` is its label for the seconds left.
struct AdScreen {
    Ref root;
    Label* countdown = nullptr;
};
AdScreen makeAdScreen(World& world, const std::string& title, const std::string& detail,
                      std::function<void()> onClose);

/// One row of the leaderboard screen.
struct BoardRow {
    std::string board;
    std::string score;
    std::string date;
};
Ref makeLeaderboardScreen(World& world, const std::vector<BoardRow>& rows, bool signedIn,
                          std::function<void()> onClose);

}  // namespace eng::sdk
