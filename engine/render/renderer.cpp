#include "engine/render/renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/object/world.hpp"
#include "engine/platform/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui_draw.hpp"

namespace eng {

namespace {
constexpr Colour kDefaultBackground{0.12f, 0.13f, 0.17f, 1};
}

SDL_Color toSdl(Colour c) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Renderer::Renderer(SDL_Renderer* target, std::string assets)
    : target_(target), assets_(std::move(assets)), text_(target, assets_ + "/fonts/DejaVuSans.ttf") {}

Renderer::~Renderer() {
    for (auto& [name, t] : images_)
        if (t) SDL_DestroyTexture(t);
}

SDL_Texture* Renderer::texture(const std::string& path) {
    auto it = images_.find(path);
    if (it != images_.end()) return it->second;
    std::string file = assets_ + "/" + path;
    SDL_Texture* t = IMG_LoadTexture(target_, file.c_str());
    if (!t) logError("render: cannot load image " + file + ": " + IMG_GetError());
    else SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    images_.emplace(path, t);  // a failure is remembered too, so it is reported once
    return t;
}

void Renderer::fillTriangles(const std::vector<Vec2>& points, const std::vector<int>& indices,
                             Colour colour) {
    if (colour.a <= 0 || indices.empty()) return;
    SDL_Color c = toSdl(colour);
    int base = static_cast<int>(vertices_.size());
    for (Vec2 p : points) vertices_.push_back({{p.x, p.y}, c, {0, 0}});
    for (int i : indices) indices_.push_back(base + i);
}

void Renderer::fillRect(float x, float y, float w, float h, Colour colour) {
    scratch_ = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    static const std::vector<int> quad{0, 1, 2, 0, 2, 3};
    fillTriangles(scratch_, quad, colour);
}

void Renderer::flush() {
    if (indices_.empty()) return;
    SDL_RenderGeometry(target_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

void Renderer::drawTexture(SDL_Texture* texture, const Vec2 corners[4], Colour tint) {
    if (!texture || tint.a <= 0) return;
    flush();
    SDL_Color c = toSdl(tint);
    // Corners top-left, top-right, bottom-right, bottom-left of the picture.
    SDL_Vertex v[4] = {{{corners[0].x, corners[0].y}, c, {0, 0}},
                       {{corners[1].x, corners[1].y}, c, {1, 0}},
                       {{corners[2].x, corners[2].y}, c, {1, 1}},
                       {{corners[3].x, corners[3].y}, c, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetTextureColorMod(texture, 255, 255, 255);  // the tint rides on the vertices
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderGeometry(target_, texture, v, 4, idx, 6);
}

void Renderer::drawTexture(SDL_Texture* texture, SDL_Rect dst, Colour tint) {
    if (!texture || tint.a <= 0) return;
    flush();
    SDL_Color c = toSdl(tint);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopy(target_, texture, nullptr, &dst);
}

void Renderer::drawFrame(const World& world) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(target_, &w, &h);
    view_ = mainCameraView(world, w, h);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(target_, nullptr);
    SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
    SDL_RenderClear(target_);
    const PixelRect& vp = view_.viewport;
    if (vp.w <= 0 || vp.h <= 0) return;
    SDL_Rect clip{vp.x, vp.y, vp.w, vp.h};
    SDL_RenderSetClipRect(target_, &clip);
    const Camera* cam = mainCamera(world);
    Colour bg = cam ? cam->background : kDefaultBackground;
    bg.a = 1;
    SDL_Color b = toSdl(bg);
    SDL_SetRenderDrawColor(target_, b.r, b.g, b.b, 255);
    SDL_RenderFillRect(target_, &clip);

    drawWorld(world, view_);
    drawCanvases(*this, world, vp);
    flush();
    SDL_RenderSetClipRect(target_, nullptr);
    text_.endFrame();
}

void Renderer::drawWorld(const World& world, const CameraView& view) {
    if (view.scale() == 0) return;
    sprites_.clear();
    world.visitActive([&](GameObject& o) {
        for (auto& b : o.behaviours())
            if (auto* s = dynamic_cast<const Sprite*>(b.get()); s && s->enabled())
                sprites_.push_back({s->sortOrder, o.position().z, sprites_.size(), s});
        return true;
    });
    // Higher sort order on top; within one order the farther (larger z) first, then scene order.
    std::sort(sprites_.begin(), sprites_.end(), [](const Entry& a, const Entry& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.seq < b.seq;
    });
    for (const Entry& e : sprites_) drawSprite(*e.sprite, view);
    flush();
}

bool Renderer::drawUprightBox(const Sprite& sprite, const ShapeMesh& mesh, Vec2 centre, Vec2 half,
                              float unitPixels) {
    bool rounded = sprite.shape == "roundedRectangle";
    float radius = rounded ? sprite.corner * unitPixels : 0;
    bool band = !mesh.ring.empty() && sprite.outline.a > 0;
    if (band && sprite.colour.a < 1) return false;  // the band must not show through the fill
    float x0 = centre.x - half.x, x1 = centre.x + half.x, y0 = centre.y - half.y, y1 = centre.y + half.y;
    if (!band) {
        fillRoundedBox(x0, y0, x1, y1, radius, sprite.colour);
        return true;
    }
    float w = std::min(sprite.outlineWidth * unitPixels, std::min(half.x, half.y));
    fillRoundedBox(x0, y0, x1, y1, radius, sprite.outline);
    fillRoundedBox(x0 + w, y0 + w, x1 - w, y1 - w, std::max(0.0f, radius - w), sprite.colour);
    return true;
}

void Renderer::drawSprite(const Sprite& sprite, const CameraView& view) {
    const GameObject& o = sprite.gameObject();
    Vec2 pos = o.position().xy();
    if (o.world().drawOffset) pos = pos + o.world().drawOffset(o);
    Vec2 scale = o.lossyScale();
    float rad = o.rotation() * kDegToRad;
    float c = std::cos(rad), s = std::sin(rad);
    float k = view.scale();
    Vec2 origin = view.worldToPixel(pos);
    // Local units → target pixels: scale, rotate, then the camera's mapping (y up → y down).
    auto toPixel = [&](Vec2 l) {
        float x = l.x * scale.x, y = l.y * scale.y;
        return Vec2{origin.x + (c * x - s * y) * k, origin.y - (s * x + c * y) * k};
    };

    if (!sprite.image.empty()) {
        float hx = sprite.size.x * 0.5f, hy = sprite.size.y * 0.5f;
        Vec2 corners[4] = {toPixel({-hx, hy}), toPixel({hx, hy}), toPixel({hx, -hy}),
                           toPixel({-hx, -hy})};
        drawTexture(texture("images/" + sprite.image), corners, sprite.colour);
        return;
    }
    const ShapeMesh& mesh = sprite.mesh();
    if (mesh.contour.empty()) return;
    scratch_.clear();
    for (Vec2 p : mesh.contour) scratch_.push_back(toPixel(p));
    fillTriangles(scratch_, mesh.fill, sprite.colour);
    if (!mesh.ring.empty() && sprite.outline.a > 0) {
        scratch_.clear();
        for (Vec2 p : mesh.ring) scratch_.push_back(toPixel(p));
        fillTriangles(scratch_, mesh.ringFill, sprite.outline);
    }
}

}  // namespace eng
