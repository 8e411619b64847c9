#include "engine/render/ui_draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/engine.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shapes.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/preview.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

namespace {

// A held control changes clearly, so a touch visibly lands: light colours darken, dark ones
// lighten, and see-through ones turn more solid.
constexpr float kPressedShade = 0.72f;
constexpr float kPressedLift = 0.3f;
constexpr float kPressedSolid = 0.5f;
constexpr float kDisabledAlpha = 0.5f;  // a control that takes no touches fades
constexpr float kOutline = 2.5f;        // reference pixels: the ink line of solid controls
constexpr int kMaxSmooth = 2048;        // pixels; larger shapes (full-screen fades) stay plain

struct ShapeParams {
    ShapeKind kind;
    std::vector<float> points;
};

ShapeParams shapeFor(ImageShape s) {
    switch (s) {
        case ImageShape::Rect: return {ShapeKind::Rectangle, {}};
        case ImageShape::Rounded: return {ShapeKind::RoundedRectangle, {}};
        case ImageShape::Circle: return {ShapeKind::Circle, {}};
        case ImageShape::TriangleUp: return {ShapeKind::Triangle, {}};
        case ImageShape::TriangleDown:
            return {ShapeKind::Polygon, {-0.5f, 0.5f, 0, -0.5f, 0.5f, 0.5f}};
        case ImageShape::TriangleLeft:
            return {ShapeKind::Polygon, {0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0}};
        case ImageShape::TriangleRight:
            return {ShapeKind::Polygon, {-0.5f, -0.5f, 0.5f, 0, -0.5f, 0.5f}};
    }
    return {ShapeKind::Rectangle, {}};
}

// The look of a control's state, applied to whatever its object draws.
Colour stateTint(const GameObject& o, Colour c) {
    const Control* control = o.get<Control>();
    if (!control) return c;
    if (control->pressed()) {
        float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        auto shade = [&](float v) {
            return luma < 0.35f ? v + (1 - v) * kPressedLift : v * kPressedShade;
        };
        c = {shade(c.r), shade(c.g), shade(c.b), c.a + (1 - c.a) * kPressedSolid};
    }
    if (!control->interactable) c.a *= kDisabledAlpha;
    return c;
}

// How a label's text is laid out on element `e`: pixel size (0: nothing to draw), wrap width.
struct TextLayout {
    int px = 0, wrap = 0;
    TextAlign align = TextAlign::Centre;
};

TextLayout textLayout(Renderer& r, const Label& l, const UiElement& e) {
    TextLayout out;
    if (l.text.empty() || !(l.fontSize > 0)) return out;
    // The font size is the line height; TrueType sizes are em sizes, a little smaller.
    float lineRatio = std::max(1, r.text().lineHeight(100)) / 100.0f;
    out.px = std::max(0, static_cast<int>(std::lround(l.fontSize * e.pixelScale / lineRatio)));
    out.align = l.align == HAlign::Left    ? TextAlign::Left
                : l.align == HAlign::Right ? TextAlign::Right
                                           : TextAlign::Centre;
    out.wrap = l.wrap ? std::max(1, static_cast<int>(std::floor(e.rect.w))) : 0;
    return out;
}

// Where a text block of `w` × `h` pixels sits on its element (window pixels, plus `offset`).
SDL_Point placeBlock(const Label& l, const UiElement& e, Vec2 offset, int w, int h) {
    Rect rect = e.rect;
    float x = l.align == HAlign::Left    ? rect.x
              : l.align == HAlign::Right ? rect.x + rect.w - static_cast<float>(w)
                                         : rect.x + (rect.w - static_cast<float>(w)) * 0.5f;
    VAlign v = l.verticalAlign;
    float y = v == VAlign::Top      ? rect.y
              : v == VAlign::Bottom ? rect.y + rect.h - static_cast<float>(h)
                                    : rect.y + (rect.h - static_cast<float>(h)) * 0.5f;
    return {static_cast<int>(std::lround(x + offset.x)),
            static_cast<int>(std::lround(y + offset.y))};
}

// Rasterizes a label's text and says where its ink lands (window pixels, plus `offset`).
bool placeText(Renderer& r, const Label& l, const UiElement& e, Vec2 offset, Uint32 rgb,
               TextImage& t, SDL_Rect& dst) {
    TextLayout lay = textLayout(r, l, e);
    if (lay.px <= 0) return false;
    t = r.text().get(l.text, lay.px, lay.wrap, lay.align, rgb);
    if (!t.texture) return false;
    SDL_Point at = placeBlock(l, e, offset, t.w, t.h);
    dst = {at.x + t.inkX, at.y + t.inkY, t.inkW, t.inkH};
    return true;
}

bool outside(float x0, float y0, float x1, float y1, const PixelRect& target) {
    return x1 <= static_cast<float>(target.x) || y1 <= static_cast<float>(target.y) ||
           x0 >= static_cast<float>(target.x + target.w) ||
           y0 >= static_cast<float>(target.y + target.h);
}

class UiPainter {
public:
    UiPainter(Renderer& r, PixelRect vp)
        : r_(r), target_(vp), offset_{static_cast<float>(vp.x), static_cast<float>(vp.y)} {}

    void image(const Image& img, const UiElement& e) {
        Colour c = stateTint(*e.object, img.colour);
        Rect rect = e.rect;
        rect.x += offset_.x;
        rect.y += offset_.y;
        // A panel waiting off screen (to slide in) costs nothing: its shape is not even made.
        if (outside(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, target_)) return;
        if (!img.file.empty()) {
            path_ = "art/" + img.file;
            Vec2 corners[4] = {{rect.x, rect.y},
                               {rect.x + rect.w, rect.y},
                               {rect.x + rect.w, rect.y + rect.h},
                               {rect.x, rect.y + rect.h}};
            r_.drawArt(path_, corners, c);
            return;
        }
        ImageShape kind = img.shape;
        if (kind == ImageShape::Rect)
            return r_.fillBox(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, c);
        float corner = img.cornerRadius * e.pixelScale;
        const bool key = e.object->get<Control>() != nullptr;
        if (smoothShape(kind, rect, corner, e.pixelScale, c, key)) return;
        if (kind == ImageShape::Rounded)
            return r_.fillRoundedBox(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, corner, c);
        ShapeParams p = shapeFor(kind);
        buildShape(p.kind, {rect.w, rect.h}, corner, p.points, 0,
                   curveDetail({rect.w, rect.h}, corner, 1), mesh_);
        Vec2 centre = rect.centre();
        points_.clear();
        for (Vec2 v : mesh_.contour) points_.push_back({centre.x + v.x, centre.y - v.y});
        r_.drawShape(points_, mesh_, nullptr, c, {});
    }

    // A gold band around the control the keys have reached.
    void focusRing(const UiElement& e) {
        float t = std::max(3.0f, 4 * e.pixelScale), gap = 3 * e.pixelScale;
        float x0 = e.rect.x + offset_.x - gap - t, y0 = e.rect.y + offset_.y - gap - t;
        float x1 = e.rect.x + offset_.x + e.rect.w + gap + t,
              y1 = e.rect.y + offset_.y + e.rect.h + gap + t;
        Colour gold{1.0f, 0.82f, 0.4f, 1.0f};
        r_.fillBox(x0, y0, x1, y0 + t, gold);
        r_.fillBox(x0, y1 - t, x1, y1, gold);
        r_.fillBox(x0, y0, x0 + t, y1, gold);
        r_.fillBox(x1 - t, y0, x1, y1, gold);
    }

    void preview(const Preview& p, const UiElement& e) {
        const GameObject* shown = p.of.get();
        Vec2 lo, hi;
        if (!shown || !drawnBounds(*shown, lo, hi) || e.rect.w < 1 || e.rect.h < 1) return;
        // The whole tree fits in the rectangle, less the margin, at the tree's own proportions.
        float keep = std::clamp(1 - 2 * p.margin, 0.05f, 1.0f);
        Vec2 size{std::max(hi.x - lo.x, 1e-3f), std::max(hi.y - lo.y, 1e-3f)};
        float halfHeight = std::max(size.y, size.x * e.rect.h / e.rect.w) * 0.5f / keep;
        CameraView view;
        view.viewport = {static_cast<int>(std::lround(e.rect.x + offset_.x)),
                         static_cast<int>(std::lround(e.rect.y + offset_.y)),
                         static_cast<int>(std::lround(e.rect.w)),
                         static_cast<int>(std::lround(e.rect.h))};
        view.centre = (lo + hi) * 0.5f;
        view.size = halfHeight;
        r_.flush();
        r_.drawTree(*shown, view);
    }

    void label(const Label& l, const UiElement& e) {
        if (offTarget(l, e)) return;
        Colour tint = stateTint(*e.object, l.colour);
        SDL_Color ink = toSdl(tint);
        TextImage t;
        SDL_Rect dst;
        if (!placeText(r_, l, e, offset_, (Uint32{ink.r} << 16) | (Uint32{ink.g} << 8) | ink.b, t,
                       dst))
            return;
        r_.drawTexture(t.texture, dst, {1, 1, 1, tint.a});
    }

private:
    // Whether none of the label's text can land on the target. Text may overflow its element,
    // so an element off the target is measured (not rasterized) before it is left out.
    bool offTarget(const Label& l, const UiElement& e) {
        const Rect& r = e.rect;
        if (!outside(r.x + offset_.x, r.y + offset_.y, r.x + offset_.x + r.w, r.y + offset_.y + r.h,
                     target_))
            return false;
        TextLayout lay = textLayout(r_, l, e);
        if (lay.px <= 0) return true;
        int w = 0, h = 0;
        r_.text().blockSize(l.text, lay.px, lay.wrap, w, h);
        SDL_Point at = placeBlock(l, e, offset_, w, h);
        return outside(static_cast<float>(at.x), static_cast<float>(at.y),
                       static_cast<float>(at.x + w), static_cast<float>(at.y + h), target_);
    }

    // The shape drawn as a vector picture for its pixel size: smooth edges, and solid controls get
    // the game's ink outline and a soft shade, like the drawn art. False when it cannot be.
    // Only a control (`key`) gets the lip of a key; a panel is flat to its edge.
    bool smoothShape(ImageShape kind, Rect rect, float corner, float pixelScale, Colour c,
                     bool key) {
        int x0 = static_cast<int>(std::lround(rect.x)), y0 = static_cast<int>(std::lround(rect.y));
        int w = static_cast<int>(std::lround(rect.x + rect.w)) - x0;
        int h = static_cast<int>(std::lround(rect.y + rect.h)) - y0;
        if (w <= 0 || h <= 0 || w > kMaxSmooth || h > kMaxSmooth) return false;
        SDL_Color k = toSdl(c);
        char fill[64];
        std::snprintf(fill, sizeof fill, "fill=\"#%02x%02x%02x\" fill-opacity=\"%.3f\"", k.r, k.g,
                      k.b, k.a / 255.0);
        bool solid = k.a == 255;
        float line = solid ? kOutline * pixelScale : 0;
        float in = line * 0.5f;
        char body[320];
        float fw = static_cast<float>(w), fh = static_cast<float>(h);
        switch (kind) {
            case ImageShape::Rounded: {
                float r = std::clamp(corner - in, 0.0f, std::min(fw, fh) * 0.5f - in);
                std::snprintf(
                    body, sizeof body,
                    "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" %s", in,
                    in, fw - 2 * in, fh - 2 * in, r, fill);
                break;
            }
            case ImageShape::Circle:
                std::snprintf(body, sizeof body,
                              "<ellipse cx=\"%.2f\" cy=\"%.2f\" rx=\"%.2f\" ry=\"%.2f\" %s",
                              fw * 0.5f, fh * 0.5f, fw * 0.5f - in, fh * 0.5f - in, fill);
                break;
            default: {
                ShapeParams p = shapeFor(kind);
                buildShape(p.kind, {fw, fh}, 0, p.points, 0, {}, mesh_);
                std::string d;
                char pt[48];
                for (Vec2 v : mesh_.contour) {
                    std::snprintf(pt, sizeof pt, "%s%.2f %.2f ", d.empty() ? "M" : "L",
                                  fw * 0.5f + v.x, fh * 0.5f - v.y);
                    d += pt;
                }
                std::snprintf(body, sizeof body, "<path d=\"%sZ\" %s", d.c_str(), fill);
                line = 0;
                break;
            }
        }
        char head[96];
        std::snprintf(head, sizeof head,
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\">", w, h);
        svg_.assign(head);
        svg_ += body;
        if (line > 0) {
            char stroke[96];
            std::snprintf(stroke, sizeof stroke, " stroke=\"#22223b\" stroke-width=\"%.2f\"", line);
            svg_ += stroke;
        }
        svg_ += "/>";
        if (solid && key && kind == ImageShape::Rounded) {
            // A darker lip along the bottom edge reads as a key that can be pressed.
            char lip[200];
            std::snprintf(lip, sizeof lip,
                          "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" "
                          "fill=\"#000000\" fill-opacity=\"0.14\"/>",
                          line, fh * 0.8f, fw - 2 * line, fh * 0.2f - line,
                          std::max(0.0f, corner - line));
            svg_ += lip;
        }
        svg_ += "</svg>";
        ArtImage img = r_.art().document(svg_, w, h);
        if (!img.texture) return false;
        SDL_Rect dst{x0, y0, w, h};
        r_.drawTexture(img.texture, dst, {1, 1, 1, 1});
        return true;
    }

    Renderer& r_;
    PixelRect target_;
    Vec2 offset_;
    std::string svg_;
    ShapeMesh mesh_;
    std::vector<Vec2> points_;
    std::string path_;
};

}  // namespace

void drawCanvases(Renderer& renderer, const World& world, PixelRect viewport,
                  std::vector<UiElement>& elements) {
    if (viewport.w <= 0 || viewport.h <= 0) return;
    elements.clear();
    collectUiElements(world, CanvasMapping::forWindow(viewport.w, viewport.h), elements);
    UiPainter paint(renderer, viewport);
    // Drawn right over its control, so a dialog drawn later covers it with the control.
    const Engine* engine = world.engine();
    const UiSystem* ui = engine ? engine->system<UiSystem>() : nullptr;
    const Control* focused = ui ? ui->focused() : nullptr;
    for (const UiElement& e : elements) {
        // On one object the image is the background of the label.
        for (auto& b : e.object->behaviours()) {
            if (!b->enabled()) continue;
            if (auto* img = dynamic_cast<const Image*>(b.get())) paint.image(*img, e);
        }
        for (auto& b : e.object->behaviours()) {
            if (!b->enabled()) continue;
            if (auto* p = dynamic_cast<const Preview*>(b.get())) paint.preview(*p, e);
        }
        for (auto& b : e.object->behaviours()) {
            if (!b->enabled()) continue;
            if (auto* l = dynamic_cast<const Label*>(b.get())) paint.label(*l, e);
        }
        if (focused && &focused->gameObject() == e.object) paint.focusRing(e);
    }
    renderer.flush();
}

bool labelInk(Renderer& renderer, const Label& label, const UiElement& e, Rect& out) {
    TextImage t;
    SDL_Rect dst;
    if (!placeText(renderer, label, e, {0, 0}, 0xffffff, t, dst)) return false;
    out = {static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
           static_cast<float>(dst.h)};
    return true;
}

}  // namespace eng
