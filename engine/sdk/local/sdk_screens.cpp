#include "engine/sdk/local/sdk_screens.hpp"

#include "engine/object/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"

namespace eng::sdk {

namespace {

constexpr Colour kStrip{0.86f, 0.86f, 0.84f, 1};
constexpr Colour kStripInk{0.35f, 0.35f, 0.35f, 1};
constexpr Colour kBackdrop{0.07f, 0.08f, 0.1f, 0.97f};
constexpr Colour kInk{0.95f, 0.95f, 0.95f, 1};
constexpr Colour kDimInk{0.62f, 0.64f, 0.68f, 1};
constexpr Colour kCloseFill{0.93f, 0.93f, 0.93f, 1};
constexpr Colour kCloseInk{0.1f, 0.1f, 0.12f, 1};

}  // namespace

Ref canvas(World& world, const std::string& name, int sortOrder) {
    Ref root = world.create(name, Realm::Kept);
    root->add<Canvas>().sortOrder = sortOrder;
    return root;
}

// An element of `size` reference pixels with its pivot at `anchor` of the parent, moved by `pos`.
Ref element(World& world, Ref parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos) {
    Ref o = world.create(name, Realm::Kept, parent);
    auto& r = o->add<UiRect>();
    // Anchor and pivot are the same point, so `pos` is the gap between matching edges: {1, 1} with
    // {-28, -28} keeps the element's top right corner 28 in from the parent's on both axes.
    r.anchor = anchor;
    r.pivot = anchor;
    r.size = size;
    o->setLocalPosition({pos.x, pos.y, 0});
    return o;
}

// The label goes on `o` itself and so shares its rectangle; the strip and the close control rely
// on this to have their caption centred on their own image.
Label& text(Ref o, const std::string& s, float size, Colour ink, HAlign align) {
    auto& l = o->add<Label>();
    l.text = s;
    l.fontSize = size;
    l.colour = ink;
    l.align = align;
    return l;
}

Ref backdrop(World& world, Ref root) {
    Ref o = world.create(root->name() + ".backdrop", Realm::Kept, root);
    // A stretched element takes its rectangle from the parent, here the canvas root, so the
    // backdrop needs no size and follows the canvas.
    o->add<UiRect>().stretch = true;
    o->add<Image>().colour = kBackdrop;  // blocks every pointer meant for the game beneath
    return o;
}

void closeControl(World& world, Ref root, const std::string& caption,
                  std::function<void()> onClose) {
    Ref o = element(world, root, root->name() + ".close", {1, 1}, {200, 76}, {-28, -28});
    auto& img = o->add<Image>();
    img.colour = kCloseFill;
    img.shape = ImageShape::Rounded;
    img.cornerRadius = 18;
    text(o, caption, 34, kCloseInk);
    o->add<SdkButton>().onTap = std::move(onClose);
}

Ref makeBannerStrip(World& world, AdSize size) {
    Ref root = canvas(world, "sdk.banner", kBannerSortOrder);
    // The size has to sit on a child: a canvas root is laid out as the whole canvas, whatever its
    // own UiRect says.
    Ref strip = element(world, root, "sdk.banner.strip", {0.5f, 0},
                        {static_cast<float>(size.width), static_cast<float>(size.height)});
    strip->add<Image>().colour = kStrip;
    text(strip, "Test ad", 22, kStripInk);
    // An inactive root is skipped when UI elements are collected, so the strip is neither drawn
    // nor hit until the caller activates it.
    root->setActive(false);
    return root;
}

AdScreen makeAdScreen(World& world, const std::string& title, const std::string& detail,
                      std::function<void()> onClose) {
    AdScreen s;
    s.root = canvas(world, "sdk.ad", kOverlaySortOrder);
    backdrop(world, s.root);
    text(element(world, s.root, "sdk.ad.title", {0.5f, 0.5f}, {1000, 90}, {0, 110}), title, 64,
         kInk);
    text(element(world, s.root, "sdk.ad.detail", {0.5f, 0.5f}, {1000, 50}, {0, 30}), detail, 30,
         kDimInk);
    // Starts empty for the caller to fill in. The label belongs to an object under `s.root`, so
    // the pointer must not be used after that root is destroyed.
    s.countdown =
        &text(element(world, s.root, "sdk.ad.countdown", {0.5f, 0.5f}, {1000, 60}, {0, -70}), "",
              40, kInk);
    closeControl(world, s.root, "Close", std::move(onClose));
    return s;
}

Ref makeLeaderboardScreen(World& world, const std::vector<BoardRow>& rows, bool signedIn,
                          std::function<void()> onClose) {
    Ref root = canvas(world, "sdk.leaderboard", kOverlaySortOrder);
    backdrop(world, root);
    text(element(world, root, "sdk.leaderboard.title", {0.5f, 1}, {900, 90}, {0, -40}),
         "Leaderboard", 64, kInk);
    text(element(world, root, "sdk.leaderboard.player", {0.5f, 1}, {900, 44}, {0, -130}),
         signedIn ? "Signed in as Player" : "Not signed in", 28, kDimInk);
    // One row per board, each the player's own best (no network: nobody else is on it).
    float y = -210;
    auto row = [&](const std::string& name, const std::string& a, const std::string& b,
                   const std::string& c, Colour ink) {
        Ref line = element(world, root, name, {0.5f, 1}, {900, 56}, {0, y});
        text(element(world, line, name + ".board", {0, 0.5f}, {420, 56}), a, 34, ink, HAlign::Left);
        text(element(world, line, name + ".score", {0.5f, 0.5f}, {200, 56}, {90, 0}), b, 34, ink);
        text(element(world, line, name + ".date", {1, 0.5f}, {260, 56}), c, 34, ink, HAlign::Right);
        y -= 64;
    };
    row("sdk.leaderboard.head", "Player", "Best", "Reached", kDimInk);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BoardRow& r = rows[i];
        // The board is named only when there are several to tell apart.
        std::string who = rows.size() == 1 ? "You" : "You (" + r.board + ")";
        row("sdk.leaderboard.row" + std::to_string(i), who, r.score, r.date, kInk);
    }
    // The head has already moved `y`, so this text lands where the first row would be.
    if (rows.empty())
        text(element(world, root, "sdk.leaderboard.empty", {0.5f, 1}, {900, 56}, {0, y}),
             "No scores yet", 34, kInk);
    closeControl(world, root, "Back", std::move(onClose));
    return root;
}

}  // namespace eng::sdk
