/*
 * Builds the overlay on a canvas in the replayed game's own world, then recolours it from that
 * game's input state. The constructor makes the elements once and keeps pointers to the five key
 * images, so light() only has to change colours after each frame. light() also tints the level's
 * own controls, remembering each one's colour from before its first tint so that it can be put
 * back on release.
 */
#include "app/watch_overlay.hpp"

#include <algorithm>

#include "engine/input/input.hpp"
#include "engine/sdk/local/sdk_screens.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"

namespace app {

namespace {

constexpr eng::Colour kUnlit{0.2f, 0.22f, 0.26f, 0.75f};
constexpr eng::Colour kLit{1.0f, 0.8f, 0.25f, 0.95f};
constexpr eng::Colour kInk{0.95f, 0.95f, 0.95f, 1};
constexpr eng::Colour kMark{0.85f, 0.15f, 0.15f, 0.9f};

}  // namespace

WatchOverlay::WatchOverlay(eng::World& world, bool& closing) : world_(world) {
    using namespace eng;
    root_ = sdk::canvas(world, "replay", sdk::kOverlaySortOrder);
    // Below the level's title, which stays readable.
    Ref mark = sdk::element(world, root_, "replay.mark", {0.5f, 1}, {180, 52}, {0, -96});
    auto& img = mark->add<Image>();
    img.colour = kMark;
    img.shape = ImageShape::Rounded;
    img.cornerRadius = 14;
    sdk::text(mark, "Replay", 30, kInk);
    // The lambda holds a reference to the caller's flag, so that flag must outlive this control.
    sdk::closeControl(world, root_, "Close", [&closing] { closing = true; });
    close_ = world.findByName("replay.close");
    const char* names[5] = {"Left", "Right", "Jump", "Back", "Pause"};
    for (int i = 0; i < 5; ++i) {
        // Offsets centre the strip on the third key: i = 0 gives -236 and i = 4 gives 236, with 8
        // units between keys 110 wide.
        Ref k = sdk::element(world, root_, std::string("replay.key.") + names[i], {0.5f, 0},
                             {110, 52}, {(i - 2) * 118.0f, 150});
        auto& light = k->add<Image>();
        light.colour = kUnlit;
        light.shape = ImageShape::Rounded;
        light.cornerRadius = 14;
        sdk::text(k, names[i], 24, kInk);
        lights_[i] = &light;
    }
}

void WatchOverlay::light(eng::Input& in) {
    const float h = in.axis("Horizontal");
    // Same order as the constructor's names; the first three entries also index the level controls
    // below.
    const bool on[5] = {
        h < -0.01f || in.key(eng::Key::Left) || in.key(eng::Key::A),
        h > 0.01f || in.key(eng::Key::Right) || in.key(eng::Key::D),
        in.key(eng::Key::Space) || in.key(eng::Key::W) || in.key(eng::Key::Up) || in.button("Jump"),
        in.key(eng::Key::Escape),
        in.key(eng::Key::P),
    };
    for (int i = 0; i < 5; ++i)
        if (lights_[i]) lights_[i]->colour = on[i] ? kLit : kUnlit;
    // The level's own on-screen controls light up too, as if a finger held them.
    const char* controls[3] = {"Left", "Right", "JumpButton"};
    for (int i = 0; i < 3; ++i) {
        eng::Ref ref = world_.findByName(controls[i]);
        auto* img = ref.get() ? ref->get<eng::Image>() : nullptr;
        if (!img) continue;
        std::erase_if(drawn_, [](const auto& d) { return !d.first.get(); });
        auto it = std::find_if(drawn_.begin(), drawn_.end(),
                               [&](const auto& d) { return d.first == ref; });
        // Saved only on first sight, while still untinted; saving again later could record the lit
        // colour as the original.
        if (it == drawn_.end()) it = drawn_.insert(drawn_.end(), {ref, img->colour});
        const eng::Colour was = it->second;
        // Keeps the control's own alpha, so a faint control stays faint when lit.
        img->colour = on[i] ? eng::Colour{1.0f, 0.8f, 0.25f, was.a} : was;
    }
}

bool WatchOverlay::onClose(float x, float y) const {
    return close_.get() && eng::screenRect(*close_.get()).contains({x, y});
}

}  // namespace app
