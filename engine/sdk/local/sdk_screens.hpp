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
#include "engine/ui/label.hpp"

namespace eng {
class World;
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

/// The parts every SDK screen is made of: a canvas of kept objects at `sortOrder`; an element of
/// `size` reference pixels with its pivot at `anchor` of the parent, moved by `pos`; its text; the
/// backdrop that takes every pointer meant for the game beneath; the close control at the top
/// right (the same place on every screen).
Ref canvas(World& world, const std::string& name, int sortOrder);
Ref element(World& world, Ref parent, const std::string& name, Vec2 anchor, Vec2 size,
            Vec2 pos = {0, 0});
Label& text(Ref o, const std::string& s, float size, Colour ink, HAlign align = HAlign::Center);
Ref backdrop(World& world, Ref root);
void closeControl(World& world, Ref root, const std::string& caption,
                  std::function<void()> onClose);

/// One row of the leaderboard screen.
struct BoardRow {
    std::string board;
    std::string score;
    std::string date;
};
Ref makeLeaderboardScreen(World& world, const std::vector<BoardRow>& rows, bool signedIn,
                          std::function<void()> onClose);
/// Builds another leaderboard screen in its place (the online board's); it must keep the close
/// control where makeLeaderboardScreen has it, so a recorded session closes either alike.
using LeaderboardScreenMaker = std::function<Ref(World&, std::function<void()> onClose)>;

}  // namespace eng::sdk
