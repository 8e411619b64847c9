/*
 * Turns the tree of UI objects into rectangles, first in the canvas's reference pixels and then in
 * window pixels through CanvasMapping. Layout runs from the root down: canvasPlacement() gives the
 * root the whole canvas, and place() derives each child from its parent's rectangle, scale and
 * upright flag. One object is placed by walking its chain of parents, the whole UI by walking
 * every enabled canvas; both go through place(), so single queries and the collected list agree.
 * Nothing is cached, so each call sees the objects as they are now.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/object/world.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {
namespace {

/// A laid-out element: its rectangle in reference pixels and the scale its children inherit.
struct Placed {
    Rect rect;
    Vec2 scale{1, 1};
    bool upright = false;  // the window is held upright (uprightWindow)
};

Placed canvasPlacement(const CanvasMapping& m) {
    return {{0, 0, m.size.x, m.size.y}, {1, 1}, uprightWindow(m.windowW, m.windowH)};
}

// Lays out one object inside its parent. With anchor and pivot {1, 1}, size 200 × 76 and position
// {-28, -28} in an unscaled 1280 × 720 parent, the pivot lands at (1252, 692) and the rectangle is
// x 1052, y 616, 200 × 76.
Placed place(const GameObject& o, const Placed& parent) {
    const Rect& p = parent.rect;
    Vec2 s = parent.scale;
    Vec3 ls = o.localScale();
    Vec3 lp = o.localPosition();
    const UiRect* u = o.get<UiRect>();
    if (u && parent.upright && std::isfinite(u->uprightScale) && u->uprightScale > 0) {
        // The factor applies to the position before the shift is added: factor 1.5 and shift 20
        // turn a y of 40 into 80. It also goes into the scale the children inherit.
        float k = u->uprightScale;
        ls = {ls.x * k, ls.y * k, ls.z};
        lp = {lp.x * k + u->uprightShift.x, lp.y * k + u->uprightShift.y, lp.z};
    }
    Placed out;
    out.upright = parent.upright;
    out.scale = {s.x * ls.x, s.y * ls.y};
    Vec2 offset{lp.x * s.x, lp.y * s.y};
    Vec2 pivot = u ? u->pivot : Vec2{0.5f, 0.5f};
    float w, h;
    Vec2 at;  // where the pivot lands
    if (u && !u->stretch) {
        at = {p.x + u->anchor.x * p.w + offset.x, p.y + u->anchor.y * p.h + offset.y};
        Vec2 size = u->size;
        if (parent.upright && u->uprightSize.x > 0 && u->uprightSize.y > 0) size = u->uprightSize;
        w = size.x * out.scale.x;
        h = size.y * out.scale.y;
    } else {
        // An object without a UiRect fills its parent too, with no margin and its pivot in the
        // middle.
        float m = u ? u->margin : 0;
        float bw = std::max(p.w - 2 * m * s.x, 0.0f), bh = std::max(p.h - 2 * m * s.y, 0.0f);
        Vec2 base{p.x + m * s.x, p.y + m * s.y};
        at = {base.x + pivot.x * bw + offset.x, base.y + pivot.y * bh + offset.y};
        // `bw` and `bh` come from the parent's rectangle and already hold its scale, so only the
        // object's own scale is applied; `out.scale` would count the parent's twice.
        w = bw * ls.x;
        h = bh * ls.y;
    }
    out.rect = {at.x - pivot.x * w, at.y - pivot.y * h, w, h};
    // A mirrored element still covers a proper rectangle.
    if (out.rect.w < 0) out.rect.x += out.rect.w, out.rect.w = -out.rect.w;
    if (out.rect.h < 0) out.rect.y += out.rect.h, out.rect.h = -out.rect.h;
    return out;
}

const GameObject* rootOf(const GameObject& o) {
    const GameObject* at = &o;
    while (GameObject* up = at->parent().get()) at = up;
    return at;
}

// Climbs from `o` to its root, then places downwards, skipping the root's own transform. For the
// root itself the loop does not run and the result is the whole canvas.
Placed placeInCanvas(const GameObject& o, const CanvasMapping& m) {
    std::vector<const GameObject*> chain;
    for (const GameObject* at = &o; at; at = at->parent().get()) chain.push_back(at);
    Placed placed = canvasPlacement(m);
    // chain.back() is the canvas root, which covers the whole canvas.
    for (std::size_t i = chain.size() - 1; i-- > 0;) placed = place(*chain[i], placed);
    return placed;
}

void collectTree(const GameObject& o, const Canvas* canvas, const Placed& placed,
                 const CanvasMapping& m, std::vector<UiElement>& out) {
    // A parent goes in before its children. The scale is taken from y alone, without its sign, as
    // a mirrored element has a negative one.
    out.push_back({const_cast<GameObject*>(&o), canvas, m.toWindow(placed.rect),
                   m.scale * std::fabs(placed.scale.y)});
    for (Ref c : o.children()) {
        const GameObject* child = c.get();
        // An inactive child takes its whole subtree out of the list.
        if (!child || !child->activeSelf()) continue;
        collectTree(*child, canvas, place(*child, placed), m, out);
    }
}

}  // namespace

const Canvas* canvasOf(const GameObject& o) {
    return rootOf(o)->get<Canvas>();
}

Rect referenceRect(const GameObject& o, const CanvasMapping& m) {
    return placeInCanvas(o, m).rect;
}

Rect screenRect(const GameObject& o, const CanvasMapping& m) {
    return m.toWindow(referenceRect(o, m));
}

Rect screenRect(const GameObject& o) {
    Engine* e = o.world().engine();
    UiSystem* ui = e ? e->system<UiSystem>() : nullptr;
    // Without an engine or a UI system the answer is for a 1280 × 720 window.
    return screenRect(o, ui ? ui->mapping() : CanvasMapping::forWindow(1280, 720));
}

void collectUiElements(const World& w, const CanvasMapping& m, std::vector<UiElement>& out) {
    out.clear();
    std::vector<std::pair<const GameObject*, const Canvas*>> canvases;
    for (Realm realm : {Realm::Scene, Realm::Kept})
        for (Ref r : w.roots(realm)) {
            const GameObject* o = r.get();
            if (!o || !o->activeSelf()) continue;
            // Only a Canvas on a root object counts here; one further down the tree does not start
            // a layer of its own.
            const Canvas* c = o->get<Canvas>();
            if (c && c->enabled()) canvases.emplace_back(o, c);
        }
    // Stable, so canvases with equal sortOrder keep the order they were gathered in: scene roots
    // first, then kept ones.
    std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) {
        return a.second->sortOrder < b.second->sortOrder;
    });
    for (auto& [root, canvas] : canvases) collectTree(*root, canvas, canvasPlacement(m), m, out);
}

}  // namespace eng
