#include "engine/render/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/log.hpp"
#include "engine/object/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/ui_draw.hpp"
#include "engine/ui/canvas.hpp"

namespace eng {

namespace {
constexpr Colour kDefaultBackground{0.12f, 0.13f, 0.17f, 1};
constexpr int kSolidTile = 64;           // pixels
constexpr std::size_t kMaxSolids = 256;  // colours
// A shape of this many triangles or more is cheaper to copy from a stamp than to rasterize.
constexpr std::size_t kStampTriangles = 4;
constexpr float kMaxStamp = 512;  // pixels; bigger shapes are drawn directly
constexpr int kMaxTiles = 256;    // copies of one tiled picture
constexpr int kRedrawEvery = 60;  // frames: an unchanged picture is still drawn this often
constexpr float kStretchSteps = 16;
constexpr float kTurnStep = 0.5f;  // degrees: a lean rasterised turned is kept at these steps
// Frames the world's first sprites must stay the same before they are drawn into one picture.
constexpr int kStableFrames = 4;

// Rounds to the nearest whole number without a library call (this runs for every point drawn).
int nearest(float v) {
    return static_cast<int>(v >= 0 ? v + 0.5f : v - 0.5f);
}

void appendBytes(std::string& key, const void* p, std::size_t n) {
    key.append(static_cast<const char*>(p), n);
}

// Quarter pixels relative to the shape's corner, so a moving shape keeps its stamp.
void appendPoints(std::string& key, const std::vector<Vec2>& points, Vec2 corner) {
    for (Vec2 p : points) {
        std::int16_t q[2] = {static_cast<std::int16_t>(nearest((p.x - corner.x) * 4)),
                             static_cast<std::int16_t>(nearest((p.y - corner.y) * 4))};
        appendBytes(key, q, sizeof q);
    }
}
}  // namespace

// The page has no font engine: its font is the same face as outlines (web/font_outlines.py).
#ifdef PAPERDOOR_NO_TTF
constexpr const char* kFontFile = "/fonts/DejaVuSans.outlines";
#else
constexpr const char* kFontFile = "/fonts/DejaVuSans.ttf";
#endif

SDL_Color toSdl(Colour c) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255 + 0.5f);
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Renderer::Renderer(SDL_Renderer* target, std::string assets)
    : target_(target),
      assets_(std::move(assets)),
      text_(target, assets_ + kFontFile),
      art_(target, assets_),
      stamps_(target) {
    SDL_RendererInfo info;
    software_ =
        SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (software_) {
        // A window's pixels are often without alpha: opaque pictures kept in that order are
        // copied row by row instead of converted pixel by pixel.
        if (SDL_Window* window = SDL_RenderGetWindow(target_))
            if (SDL_Surface* pixels = SDL_GetWindowSurface(window))
                if (pixels->format->BytesPerPixel == 4) format_ = pixels->format->format;
        art_.setOpaqueFormat(format_);
        layerCache_ = true;
    }
}

Renderer::~Renderer() {
    for (auto& [c, t] : solids_) SDL_DestroyTexture(t);
    dropLayerCache();
}

void Renderer::dropLayerCache() {
    if (layers_) SDL_DestroyTexture(layers_);
    layers_ = nullptr;
    art_.releaseHeld();
    layerCount_ = 0;
    skip_ = 0;
    building_ = false;
    candidateFrames_ = 0;
}

void Renderer::setLayerCache(bool on) {
    layerCache_ = on && software_;
    if (!layerCache_) dropLayerCache();
}

void Renderer::mix(const void* p, std::size_t n) {
    // FNV-1a: a frame is a few kilobytes of primitives.
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        hash_ = (hash_ ^ b[i]) * 1099511628211ull;
        prim_ = (prim_ ^ b[i]) * 1099511628211ull;
    }
}

void Renderer::mark(const Vec2* points, std::size_t n) {
    // The pixels the primitive may touch, a pixel wider all round for edge blending.
    float lox = 0, loy = 0, hix = -1, hiy = -1;
    bool finite = true;
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 p = points[i];
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        if (i == 0 || p.x < lox) lox = p.x;
        if (i == 0 || p.x > hix) hix = p.x;
        if (i == 0 || p.y < loy) loy = p.y;
        if (i == 0 || p.y > hiy) hiy = p.y;
    }
    SDL_Rect r = markClip_;
    if (finite && n > 0) {
        constexpr float kFar = 1e6f;
        auto at = [&](float v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); };
        SDL_Rect box{at(std::floor(lox)) - 1, at(std::floor(loy)) - 1, 0, 0};
        box.w = at(std::ceil(hix)) + 1 - box.x;
        box.h = at(std::ceil(hiy)) + 1 - box.y;
        if (!SDL_IntersectRect(&box, &markClip_, &r)) r = {0, 0, 0, 0};
    }
    mixValue(r);
    if (r.w > 0 && r.h > 0) marks_.push_back({prim_, r});
    prim_ = 14695981039346656037ull;
}

bool Renderer::findChangedArea() {
    // Primitives in both frames are paired, the k-th of one hash with the k-th; what is left
    // over appeared, went or moved. Kept ones in another order would change what covers what.
    auto sorted = [](const std::vector<Mark>& marks,
                     std::vector<std::pair<std::uint64_t, std::uint32_t>>& out) {
        out.clear();
        for (std::size_t i = 0; i < marks.size(); ++i)
            out.push_back({marks[i].hash, static_cast<std::uint32_t>(i)});
        std::sort(out.begin(), out.end());
    };
    if (header_ != lastHeader_) return false;
    sorted(marks_, order_);
    sorted(lastMarks_, lastOrder_);
    kept_.assign(marks_.size(), 0);
    lastKept_.assign(lastMarks_.size(), 0);
    for (std::size_t i = 0, j = 0; i < order_.size() && j < lastOrder_.size();) {
        if (order_[i].first < lastOrder_[j].first) {
            ++i;
        } else if (lastOrder_[j].first < order_[i].first) {
            ++j;
        } else {
            kept_[order_[i++].second] = 1;
            lastKept_[lastOrder_[j++].second] = 1;
        }
    }
    std::size_t a = 0, b = 0;
    SDL_Rect area{0, 0, 0, 0};
    auto add = [&](const SDL_Rect& r) {
        if (area.w <= 0)
            area = r;
        else
            SDL_UnionRect(&area, &r, &area);
    };
    while (true) {
        while (a < marks_.size() && !kept_[a]) add(marks_[a++].rect);
        while (b < lastMarks_.size() && !lastKept_[b]) add(lastMarks_[b++].rect);
        if (a == marks_.size() || b == lastMarks_.size()) break;
        if (marks_[a++].hash != lastMarks_[b++].hash) return false;
    }
    while (a < marks_.size()) add(marks_[a++].rect);
    while (b < lastMarks_.size()) add(lastMarks_[b++].rect);
    area_ = area;
    return true;
}

void Renderer::noteCover(const std::string& path, const SDL_Rect* upright, bool flipX, bool flipY,
                         Colour tint) {
    // Opaque upright pictures drawn before anything else, spanning the picture's full height
    // (the sky's strips): where they cover it side to side, the frame need not be cleared.
    if (!leading_) return;
    const PixelRect& vp = view_.viewport;
    SDL_Rect r = upright ? *upright : SDL_Rect{0, 0, 0, 0};
    int x0 = r.x, x1 = r.x + r.w, y0 = r.y, y1 = r.y + r.h;
    // One wholly beside the picture puts nothing on it, so it ends no run: a camera that follows
    // (level 20) has most of the sky's strips off to the sides, the first among them.
    if (upright && (x1 <= vp.x || x0 >= vp.x + vp.w || y1 <= vp.y || y0 >= vp.y + vp.h)) return;
    leading_ = upright != nullptr && tint.a >= 1 && tint.r >= 1 && tint.g >= 1 && tint.b >= 1 &&
               y0 <= vp.y && y1 >= vp.y + vp.h;
    if (!leading_ || r.w <= 0 || r.h <= 0) {
        leading_ = false;
        return;
    }
    ArtImage img = art_.get(path, r.w, r.h, flipX, flipY);
    leading_ = img.texture && img.opaque;
    if (leading_) cover_.push_back({x0, x1});
}

bool Renderer::uprightRect(const Vec2 corners[4], SDL_Rect& r) const {
    constexpr float kEps = 0.01f;
    if (std::fabs(corners[0].y - corners[1].y) >= kEps ||
        std::fabs(corners[0].x - corners[3].x) >= kEps)
        return false;
    float lox = std::min(corners[0].x, corners[1].x), hix = std::max(corners[0].x, corners[1].x);
    float loy = std::min(corners[0].y, corners[3].y), hiy = std::max(corners[0].y, corners[3].y);
    // Edges rounded to whole pixels, so pictures laid side by side meet without a seam. A side
    // longer than the target's (a backdrop, a sky strip) takes its own length rounded instead:
    // its far edges are off the target or alone, and it keeps one raster as the camera moves
    // rather than one per rounding (a zoomed backdrop is 5280 x 3000 pixels).
    int x0 = nearest(lox), y0 = nearest(loy);
    int w = hix - lox > static_cast<float>(targetW_) ? nearest(hix - lox) : nearest(hix) - x0;
    int h = hiy - loy > static_cast<float>(targetH_) ? nearest(hiy - loy) : nearest(hiy) - y0;
    r = {x0, y0, w, h};
    return true;
}

void Renderer::drawArt(const std::string& path, const Vec2 corners[4], Colour tint,
                       bool steadyTurn) {
    if (tint.a <= 0) return;
    if (hashing_) {
        // What is put down: whole pixels for an upright picture, so a slow sway that stays on
        // the same pixels changes nothing.
        mix(path.data(), path.size());
        for (int i = 0; i < 4; ++i) {
            int q[2] = {nearest(corners[i].x), nearest(corners[i].y)};
            mixValue(q);
        }
        SDL_Rect r;
        bool upright = uprightRect(corners, r);
        if (upright) mixValue(r);
        mixValue(tint);
        mixValue(steadyTurn);
        mark(corners, 4);
        return noteCover(path, upright ? &r : nullptr, corners[0].x > corners[1].x,
                         corners[0].y > corners[3].y, tint);
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(target_, &outW, &outH);
    float lox = corners[0].x, hix = lox, loy = corners[0].y, hiy = loy;
    for (int i = 1; i < 4; ++i) {
        lox = std::min(lox, corners[i].x), hix = std::max(hix, corners[i].x);
        loy = std::min(loy, corners[i].y), hiy = std::max(hiy, corners[i].y);
    }
    // Nothing is rasterised for what lies off the target.
    if (hix < 0 || hiy < 0 || lox > static_cast<float>(outW) || loy > static_cast<float>(outH))
        return;
    SDL_Rect dst;
    if (uprightRect(corners, dst)) {
        if (dst.w <= 0 || dst.h <= 0) return;
        ArtImage img =
            art_.get(path, dst.w, dst.h, corners[0].x > corners[1].x, corners[0].y > corners[3].y);
        if (!img.texture) return;
        SDL_Color c = toSdl(tint);
        if (img.rows && software_ && c.a == 255) return queueRows(img.rows, dst, c);
        return copyArt(img, dst, c, outW, outH);
    }
    auto length = [](Vec2 a, Vec2 b) {
        return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    };
    int w = nearest(length(corners[0], corners[1])), h = nearest(length(corners[0], corners[3]));
    if (w <= 0 || h <= 0) return;
    if (steadyTurn && software_ && copyTurned(path, corners, w, h, tint, outW, outH)) return;
    ArtImage img = art_.get(path, w, h);
    if (!img.texture) return;
    SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);  // the turned quad's corners show
    drawTexture(img.texture, corners, tint);
}

void Renderer::copyArt(const ArtImage& img, const SDL_Rect& dst, SDL_Color c, int outW, int outH) {
    flush();
    SDL_SetTextureColorMod(img.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(img.texture, c.a);
    if (img.tiles && software_) return copyTiles(img, dst, c.a == 255, outW, outH);
    if (img.opaque && c.a < 255) SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(target_, img.texture, nullptr, &dst);
    if (img.opaque && c.a < 255) SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_NONE);
}

bool Renderer::copyTurned(const std::string& path, const Vec2 corners[4], int w, int h, Colour tint,
                          int outW, int outH) {
    // The picture's top edge as drawn; a mirrored quad runs it from the top-right corner.
    Vec2 a = corners[0], b = corners[1], d = corners[3];
    bool flipX = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x) < 0;
    Vec2 top = flipX ? Vec2{a.x - b.x, a.y - b.y} : Vec2{b.x - a.x, b.y - a.y};
    float degrees = std::atan2(top.y, top.x) / kDegToRad;  // clockwise: y runs down
    degrees = std::round(degrees / kTurnStep) * kTurnStep;
    ArtImage img = art_.turned(path, w, h, flipX, degrees);
    if (!img.texture) return false;
    Vec2 centre{(a.x + corners[2].x) * 0.5f, (a.y + corners[2].y) * 0.5f};
    SDL_Rect dst{nearest(centre.x - static_cast<float>(img.w) * 0.5f),
                 nearest(centre.y - static_cast<float>(img.h) * 0.5f), img.w, img.h};
    copyArt(img, dst, toSdl(tint), outW, outH);
    return true;
}

void Renderer::queueRows(const std::shared_ptr<const ArtRows>& rows, const SDL_Rect& dst,
                         SDL_Color tint) {
    // Copies side by side of one picture (a tiled sky) become one fill per run, unless some
    // shape queued between them would end up under the later ones.
    RowFill& p = pendingRows_;
    auto sameTint = [&] { return p.tint.r == tint.r && p.tint.g == tint.g && p.tint.b == tint.b; };
    if (p.rows && indices_.empty() && p.dst.y == dst.y && p.dst.h == dst.h &&
        p.dst.x + p.dst.w == dst.x && sameTint() &&
        (p.rows == rows || p.rows->runs == rows->runs)) {
        p.dst.w += dst.w;
        return;
    }
    flush();
    p = {rows, dst, tint};
}

void Renderer::fillRows() {
    RowFill p = std::move(pendingRows_);
    pendingRows_.rows.reset();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(target_, &outW, &outH);
    int x0 = std::max(p.dst.x, 0), x1 = std::min(p.dst.x + p.dst.w, outW);
    if (x1 <= x0) return;
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    // Tinted as a copy would be: each channel times the tint's, over 255.
    auto mod = [](std::uint8_t v, std::uint8_t t) { return static_cast<Uint8>(v * t / 255); };
    for (const ArtRows::Run& run : p.rows->runs) {
        int y0 = std::max(p.dst.y + run.y0, 0), y1 = std::min(p.dst.y + run.y1, outH);
        if (y1 <= y0) continue;
        SDL_SetRenderDrawColor(target_, mod(run.r, p.tint.r), mod(run.g, p.tint.g),
                               mod(run.b, p.tint.b), 255);
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderFillRect(target_, &r);
    }
}

void Renderer::copyTiles(const ArtImage& img, const SDL_Rect& dst, bool solidCopies, int outW,
                         int outH) {
    // Only the tiles that can show: inside the clip (the picture, or the part drawn again).
    SDL_Rect clip{0, 0, outW, outH}, seen;
    if (SDL_RenderIsClipEnabled(target_)) SDL_RenderGetClipRect(target_, &clip);
    if (!SDL_IntersectRect(&dst, &clip, &seen)) return;
    const ArtTiles& tiles = *img.tiles;
    constexpr int T = ArtTiles::kSize;
    int c0 = (seen.x - dst.x) / T, c1 = (seen.x + seen.w - 1 - dst.x) / T;
    int r0 = (seen.y - dst.y) / T, r1 = (seen.y + seen.h - 1 - dst.y) / T;
    c1 = std::min(c1, tiles.cols - 1);
    r1 = std::min(r1, tiles.rows - 1);
    // Solid tiles count as mixed when the picture is drawn see-through.
    auto kindAt = [&](int c, int r) {
        ArtTiles::Kind k = tiles.at(c, r);
        return k == ArtTiles::Solid && !solidCopies ? ArtTiles::Mixed : k;
    };
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1;) {
            // A run of tiles alike in one copy.
            ArtTiles::Kind kind = kindAt(c, r);
            int end = c + 1;
            while (end <= c1 && kindAt(end, r) == kind) ++end;
            if (kind != ArtTiles::Clear) {
                SDL_Rect src{c * T, r * T, std::min(end * T, img.w) - c * T,
                             std::min((r + 1) * T, img.h) - r * T};
                SDL_Rect to{dst.x + src.x, dst.y + src.y, src.w, src.h};
                SDL_SetTextureBlendMode(img.texture, kind == ArtTiles::Solid ? SDL_BLENDMODE_NONE
                                                                             : SDL_BLENDMODE_BLEND);
                SDL_RenderCopy(target_, img.texture, &src, &to);
            }
            c = end;
        }
    SDL_SetTextureBlendMode(img.texture, SDL_BLENDMODE_BLEND);
}

void Renderer::fillTriangles(const std::vector<Vec2>& points, const std::vector<int>& indices,
                             Colour colour) {
    if (colour.a <= 0 || indices.empty()) return;
    if (hashing_) {
        leading_ = false;
        mix(points);
        mix(indices.data(), indices.size() * sizeof(int));
        mixValue(colour);
        return mark(points);
    }
    SDL_Color c = toSdl(colour);
    // Opaque and translucent runs are drawn apart: opaque ones need no blending at all.
    bool opaque = c.a == 255;
    if (opaque != batchOpaque_) {
        flush();
        batchOpaque_ = opaque;
    }
    int base = static_cast<int>(vertices_.size());
    for (Vec2 p : points) vertices_.push_back({{p.x, p.y}, c, {0, 0}});
    for (int i : indices) indices_.push_back(base + i);
}

void Renderer::fillContour(const std::vector<Vec2>& points, const ShapeMesh& mesh, Colour colour) {
    if (!mesh.convex) return fillTriangles(points, mesh.fill, colour);
    stripTriangulate(points, strip_);
    fillTriangles(points, strip_, colour);
}

void Renderer::drawShape(const std::vector<Vec2>& contour, const ShapeMesh& mesh,
                         const std::vector<Vec2>* ring, Colour fill, Colour outline) {
    if (ring && outline.a <= 0) ring = nullptr;
    if (hashing_) {
        leading_ = false;
        mix(contour);
        if (ring) mix(*ring);
        mixValue(fill);
        mixValue(outline);
        mark(contour);
        if (ring) mark(*ring);
        return;
    }
    std::size_t triangles = (mesh.convex ? contour.size() - 2 : mesh.fill.size() / 3) +
                            (ring ? mesh.ringFill.size() / 3 : 0);
    if (software_ && !painting_ && triangles >= kStampTriangles && !contour.empty()) {
        Vec2 lo = contour[0], hi = contour[0];
        for (Vec2 p : contour) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        float w = std::ceil(hi.x - lo.x) + 1, h = std::ceil(hi.y - lo.y) + 1;
        if (w <= kMaxStamp && h <= kMaxStamp) {
            SDL_Color colours[2] = {toSdl(fill), toSdl(ring ? outline : Colour{0, 0, 0, 0})};
            stampKey_.clear();
            appendBytes(stampKey_, colours, sizeof colours);
            appendPoints(stampKey_, contour, lo);
            if (ring) appendPoints(stampKey_, *ring, lo);
            flush();  // what is queued belongs to the frame, not to a new stamp
            SDL_Texture* stamp =
                stamps_.get(stampKey_, static_cast<int>(w), static_cast<int>(h), [&] {
                    painting_ = true;
                    shifted_.clear();
                    for (Vec2 p : contour) shifted_.push_back(p - lo);
                    fillContour(shifted_, mesh, fill);
                    if (ring) {
                        shiftedRing_.clear();
                        for (Vec2 p : *ring) shiftedRing_.push_back(p - lo);
                        fillTriangles(shiftedRing_, mesh.ringFill, outline);
                    }
                    flush();
                    painting_ = false;
                });
            if (stamp) {
                // Whole pixels: the stamp was cut at the shape's own sub-pixel offset.
                SDL_Rect dst{nearest(lo.x), nearest(lo.y), static_cast<int>(w),
                             static_cast<int>(h)};
                return drawTexture(stamp, dst, {1, 1, 1, 1});
            }
        }
    }
    fillContour(contour, mesh, fill);
    if (ring) fillTriangles(*ring, mesh.ringFill, outline);
}

SDL_Texture* Renderer::solid(SDL_Color c) {
    std::uint32_t key = (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
    auto it = solids_.find(key);
    if (it != solids_.end()) return it->second;
    if (solids_.size() >= kMaxSolids) {  // a palette this large is rare: start over
        for (auto& [k, t] : solids_) SDL_DestroyTexture(t);
        solids_.clear();
    }
    SDL_Texture* t =
        SDL_CreateTexture(target_, format_, SDL_TEXTUREACCESS_STATIC, kSolidTile, kSolidTile);
    SDL_PixelFormat* format = t ? SDL_AllocFormat(format_) : nullptr;
    if (t && format) {
        std::vector<Uint32> pixels(kSolidTile * kSolidTile,
                                   SDL_MapRGBA(format, c.r, c.g, c.b, 255));
        SDL_FreeFormat(format);
        SDL_UpdateTexture(t, nullptr, pixels.data(), kSolidTile * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    }
    solids_.emplace(key, t);
    return t;
}

void Renderer::fillBox(float x0, float y0, float x1, float y1, Colour colour) {
    if (colour.a <= 0 || !(x1 > x0) || !(y1 > y0)) return;
    if (hashing_) {
        leading_ = false;
        float box[4] = {x0, y0, x1, y1};
        mixValue(box);
        mixValue(colour);
        Vec2 corners[2] = {{x0, y0}, {x1, y1}};
        return mark(corners, 2);
    }
    if (!software_) {
        scratch_ = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        static const std::vector<int> quad{0, 1, 2, 0, 2, 3};
        return fillTriangles(scratch_, quad, colour);
    }
    // The pixels whose centres lie inside, as the triangle rasterizer would take them.
    int ax = static_cast<int>(std::ceil(x0 - 0.5f)), bx = static_cast<int>(std::ceil(x1 - 0.5f));
    int ay = static_cast<int>(std::ceil(y0 - 0.5f)), by = static_cast<int>(std::ceil(y1 - 0.5f));
    if (bx <= ax || by <= ay) return;
    flush();
    SDL_Color c = toSdl(colour);
    SDL_Texture* tile = c.a == 255 ? solid(c) : nullptr;
    if (!tile) {
        SDL_Rect r{ax, ay, bx - ax, by - ay};
        SDL_SetRenderDrawBlendMode(target_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(target_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(target_, &r);
        return;
    }
    // Unscaled copies are plain row copies.
    for (int y = ay; y < by; y += kSolidTile)
        for (int x = ax; x < bx; x += kSolidTile) {
            SDL_Rect src{0, 0, std::min(kSolidTile, bx - x), std::min(kSolidTile, by - y)};
            SDL_Rect dst{x, y, src.w, src.h};
            SDL_RenderCopy(target_, tile, &src, &dst);
        }
}

void Renderer::fillRoundedBox(float x0, float y0, float x1, float y1, float radius, Colour colour) {
    float r = std::clamp(radius, 0.0f, std::min(x1 - x0, y1 - y0) * 0.5f);
    if (r < 0.5f || colour.a < 1) {
        if (r < 0.5f) return fillBox(x0, y0, x1, y1, colour);
        // Translucent: overlapping pieces would show, so one piece of geometry.
        ShapeMesh m;
        buildShape(ShapeKind::RoundedRectangle, {x1 - x0, y1 - y0}, r, {}, 0,
                   curveDetail({x1 - x0, y1 - y0}, r, 1), m);
        Vec2 c{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
        for (Vec2& p : m.contour) p = {c.x + p.x, c.y - p.y};
        return fillContour(m.contour, m, colour);
    }
    // A cross of three boxes and a quarter disc in each corner. The boxes reach a pixel into
    // the discs: the rasterizer snaps triangle corners, which could leave a seam otherwise.
    float inX0 = std::max(x0, x0 + r - 1), inX1 = std::min(x1, x1 - r + 1);
    float inY0 = std::max(y0, y0 + r - 1), inY1 = std::min(y1, y1 - r + 1);
    fillBox(inX0, y0, inX1, y1, colour);
    fillBox(x0, inY0, inX0, inY1, colour);
    fillBox(inX1, inY0, x1, inY1, colour);
    int segments = curveDetail({0, 0}, r, 1).corner;
    const float half = 1.5707963f;
    const Vec2 centres[4] = {
        {x1 - r, y1 - r}, {x0 + r, y1 - r}, {x0 + r, y0 + r}, {x1 - r, y0 + r}};
    static const ShapeMesh convex = [] {
        ShapeMesh m;
        m.convex = true;
        return m;
    }();
    for (int k = 0; k < 4; ++k) {
        corner_.clear();
        corner_.push_back(centres[k]);
        for (int i = 0; i <= segments; ++i) {
            float t = half * (static_cast<float>(k) +
                              static_cast<float>(i) / static_cast<float>(segments));
            corner_.push_back({centres[k].x + r * std::cos(t), centres[k].y + r * std::sin(t)});
        }
        fillContour(corner_, convex, colour);
    }
}

void Renderer::flush() {
    if (pendingRows_.rows) fillRows();
    if (indices_.empty()) return;
    SDL_SetRenderDrawBlendMode(
        target_, batchOpaque_ || painting_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(target_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    vertices_.clear();
    indices_.clear();
}

void Renderer::drawTexture(SDL_Texture* texture, const Vec2 corners[4], Colour tint) {
    if (!texture || tint.a <= 0) return;
    if (hashing_) {
        leading_ = false;
        mixValue(texture);
        mix(corners, 4 * sizeof(Vec2));
        mixValue(tint);
        return mark(corners, 4);
    }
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
    if (hashing_) {
        leading_ = false;
        mixValue(texture);
        mixValue(dst);
        mixValue(tint);
        Vec2 corners[2] = {
            {static_cast<float>(dst.x) + 1, static_cast<float>(dst.y) + 1},
            {static_cast<float>(dst.x + dst.w) - 1, static_cast<float>(dst.y + dst.h) - 1}};
        return mark(corners, 2);
    }
    flush();
    SDL_Color c = toSdl(tint);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopy(target_, texture, nullptr, &dst);
}

void Renderer::drawFrame(const World& world, float alpha) {
    alpha_ = alpha;
    // Walk the frame once without drawing: when every primitive is what it was, the target
    // already shows it. Now and then a frame is drawn anyway, as a safety net.
    hashing_ = true;
    hash_ = prim_ = 14695981039346656037ull;
    marks_.clear();
    drawAll(world);
    hashing_ = false;
    chooseCachedLayers();
    bool unchanged = haveLast_ && hash_ == lastHash_;
    if (unchanged && sinceDrawn_ < kRedrawEvery) {
        ++sinceDrawn_;
        ++sinceFull_;
        drewLast_ = false;
        return;
    }
    // Where only a part changed, that part is drawn again; now and then all of it anyway. Only
    // a software target keeps its pixels from one frame to the next.
    partial_ = partialFrames_ && software_ && haveLast_ && !unchanged &&
               sinceFull_ < kRedrawEvery && findChangedArea();
    lastMarks_.swap(marks_);
    lastHeader_ = header_;
    lastHash_ = hash_;
    haveLast_ = true;
    if (partial_ && (area_.w <= 0 || area_.h <= 0)) {
        // What changed lies off the target: the target shows this frame already.
        partial_ = false;
        ++sinceDrawn_;
        ++sinceFull_;
        drewLast_ = false;
        return;
    }
    sinceFull_ = partial_ ? sinceFull_ + 1 : 0;
    sinceDrawn_ = 0;
    drewLast_ = true;
    drawAll(world);
    text_.endFrame();
    art_.endFrame();
    stamps_.endFrame();
}

void Renderer::chooseCachedLayers() {
    skip_ = 0;
    building_ = false;
    const std::vector<std::uint64_t>& now = layerHashes_;
    if (layerCache_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(target_, &w, &h);
        // Does the picture still hold this frame's first sprites?
        bool valid = layers_ && layersW_ == w && layersH_ == h && layerCount_ > 0 &&
                     layerCount_ <= now.size() && now[layerCount_ - 1] == layerHash_;
        // The running hashes agree up to the last sprite drawn the same in both frames.
        std::size_t same = 0;
        while (same < now.size() && same < lastLayerHashes_.size() &&
               now[same] == lastLayerHashes_[same])
            ++same;
        if (same > 0 && same == candidateCount_ && now[same - 1] == candidate_) {
            ++candidateFrames_;
        } else {
            candidateCount_ = same;
            candidate_ = same > 0 ? now[same - 1] : 0;
            candidateFrames_ = same > 0 ? 1 : 0;
        }
        // A longer run that has stayed put a while is drawn into the picture again.
        if (candidateFrames_ >= kStableFrames && candidateCount_ > (valid ? layerCount_ : 0)) {
            building_ = true;
            skip_ = candidateCount_;
        } else if (valid) {
            skip_ = layerCount_;
        }
    }
    lastLayerHashes_.swap(layerHashes_);
}

bool Renderer::paintCachedLayers() {
    const PixelRect& vp = view_.viewport;
    SDL_Rect picture{vp.x, vp.y, vp.w, vp.h};
    if (building_) {
        building_ = false;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(target_, &w, &h);
        if (layers_ && (layersW_ != w || layersH_ != h)) {
            SDL_DestroyTexture(layers_);
            layers_ = nullptr;
        }
        if (!layers_) {
            layers_ = SDL_CreateTexture(target_, format_, SDL_TEXTUREACCESS_TARGET, w, h);
            layersW_ = w;
            layersH_ = h;
        }
        if (!layers_ || SDL_SetRenderTarget(target_, layers_) != 0) {
            dropLayerCache();
            return false;
        }
        // The picture holds what the target would at this point: the background, then the sprites.
        SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(target_, background_.r, background_.g, background_.b, 255);
        SDL_RenderClear(target_);
        SDL_RenderSetClipRect(target_, &picture);
        art_.beginHold();  // the picture is what keeps its art in use now
        for (std::size_t i = 0; i < skip_; ++i) drawSprite(*sprites_[i].sprite, view_);
        flush();
        art_.endHold();
        SDL_SetRenderTarget(target_, nullptr);
        SDL_RenderSetClipRect(target_, &worldClip_);
        SDL_SetTextureBlendMode(layers_, SDL_BLENDMODE_NONE);
        layerCount_ = skip_;
        layerHash_ = candidate_;
    }
    if (!layers_) return false;
    SDL_RenderCopy(target_, layers_, &picture, &picture);
    return true;
}

void Renderer::drawAll(const World& world) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(target_, &w, &h);
    targetW_ = w;
    targetH_ = h;
    view_ = mainCameraView(world, w, h, alpha_);
    SDL_RenderSetClipRect(target_, nullptr);
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    const PixelRect& vp = view_.viewport;
    const Camera* cam = mainCamera(world);
    SDL_Color bg = toSdl(cam ? cam->background : kDefaultBackground);
    background_ = bg;
    if (hashing_) {
        int frame[4] = {w, h, vp.x, vp.y};
        mixValue(frame);
        mixValue(vp.w);
        mixValue(vp.h);
        mixValue(bg);
        header_ = prim_;
        prim_ = 14695981039346656037ull;
        leading_ = true;
        cover_.clear();
        markClip_ = {vp.x, vp.y, vp.w, vp.h};
        drawWorld(world, view_);
        leading_ = false;
        std::sort(cover_.begin(), cover_.end());
        int reach = vp.x;
        for (auto [a, b] : cover_)
            if (a <= reach) reach = std::max(reach, b);
        skipClear_ = reach >= vp.x + vp.w;
        markClip_ = {0, 0, w, h};
        drawCanvases(*this, world, PixelRect{0, 0, w, h}, uiElements_);
        return;
    }
    // A partial frame keeps every pixel outside its area: clears become fills clipped to it.
    SDL_Rect area = partial_ ? area_ : SDL_Rect{0, 0, w, h};
    SDL_RenderSetClipRect(target_, &area);
    if (vp == PixelRect{0, 0, w, h} && (skipClear_ || skip_ > 0)) {
        // The sky (or the picture of the back layers) covers the whole picture: clearing first
        // would only be painted over.
    } else if (vp == PixelRect{0, 0, w, h}) {
        SDL_SetRenderDrawColor(target_, bg.r, bg.g, bg.b, 255);
        partial_ ? SDL_RenderFillRect(target_, &area) : SDL_RenderClear(target_);
    } else {
        SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);  // the bars
        partial_ ? SDL_RenderFillRect(target_, &area) : SDL_RenderClear(target_);
        if (vp.w <= 0 || vp.h <= 0) return;
        SDL_Rect picture{vp.x, vp.y, vp.w, vp.h};
        SDL_SetRenderDrawColor(target_, bg.r, bg.g, bg.b, 255);
        if (skip_ == 0) SDL_RenderFillRect(target_, &picture);
    }
    SDL_Rect picture{vp.x, vp.y, vp.w, vp.h};
    if (SDL_IntersectRect(&picture, &area, &worldClip_)) {
        SDL_RenderSetClipRect(target_, &worldClip_);
        drawWorld(world, view_);
        flush();
    }
    // The canvases cover the whole target: the controls sit at its edges, bars or not.
    SDL_RenderSetClipRect(target_, partial_ ? &area : nullptr);
    drawCanvases(*this, world, PixelRect{0, 0, w, h}, uiElements_);
    flush();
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
    worldPass_ = true;
    drawSorted(view);
}

void Renderer::drawTree(const GameObject& root, const CameraView& view) {
    if (view.scale() == 0) return;
    sprites_.clear();
    std::vector<const GameObject*> stack{&root};
    while (!stack.empty()) {
        const GameObject& o = *stack.back();
        stack.pop_back();
        for (auto& b : o.behaviours())
            if (auto* s = dynamic_cast<const Sprite*>(b.get()); s && s->enabled())
                sprites_.push_back({s->sortOrder, o.position().z, sprites_.size(), s});
        for (auto it = o.children().rbegin(); it != o.children().rend(); ++it)
            if (const GameObject* c = it->get(); c && c->activeSelf()) stack.push_back(c);
    }
    drawSorted(view);
}

void Renderer::drawSorted(const CameraView& view) {
    // Higher sort order on top; within one order the farther (larger z) first, then scene order.
    std::sort(sprites_.begin(), sprites_.end(), [](const Entry& a, const Entry& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.seq < b.seq;
    });
    bool world = worldPass_;
    worldPass_ = false;
    std::size_t from = 0;
    if (world && hashing_) {
        layerHashes_.clear();
        for (const Entry& e : sprites_) {
            drawSprite(*e.sprite, view);
            layerHashes_.push_back(hash_);
        }
        return;
    }
    if (world && skip_ > 0 && skip_ <= sprites_.size()) {
        flush();
        if (paintCachedLayers()) {
            from = skip_;
        } else {
            skip_ = 0;  // the background was not put down either
            const PixelRect& vp = view_.viewport;
            SDL_Rect picture{vp.x, vp.y, vp.w, vp.h};
            SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(target_, background_.r, background_.g, background_.b, 255);
            SDL_RenderFillRect(target_, &picture);
        }
    }
    for (std::size_t i = from; i < sprites_.size(); ++i) drawSprite(*sprites_[i].sprite, view);
    flush();
}

bool Renderer::drawUprightBox(const Sprite& sprite, const ShapeMesh& mesh, Vec2 centre, Vec2 half,
                              float unitPixels) {
    bool rounded = sprite.shape == ShapeKind::RoundedRectangle;
    float radius = rounded ? sprite.corner * unitPixels : 0;
    bool band = !mesh.ring.empty() && sprite.outline.a > 0;
    if (band && sprite.colour.a < 1) return false;  // the band must not show through the fill
    float x0 = centre.x - half.x, x1 = centre.x + half.x, y0 = centre.y - half.y,
          y1 = centre.y + half.y;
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
    Vec2 pos = o.world().drawnPosition(o, alpha_);
    Vec2 scale = o.lossyScale();
    float rad = o.rotation() * kDegToRad;
    float c = std::cos(rad), s = std::sin(rad);
    float k = view.scale();
    Vec2 origin = view.worldToPixel(pos);
    // The sprite's own effects first (stretch and tilt about its pivot, then its offset), so an
    // effect never moves the object itself.
    bool effects = sprite.stretch != Vec2{1, 1} || sprite.tilt != 0 || sprite.offset != Vec2{0, 0};
    // Stretching effects change the picture's size every frame; in steps of 1/16 a handful of
    // sizes are rasterised and kept instead of a new one each frame.
    Vec2 stretch{std::round(sprite.stretch.x * kStretchSteps) / kStretchSteps,
                 std::round(sprite.stretch.y * kStretchSteps) / kStretchSteps};
    // A lean eases in and out: in steps it keeps a handful of turned rasters too.
    float tilt = std::round(sprite.tilt / kTurnStep) * kTurnStep;
    float tr = tilt * kDegToRad;
    float tc = std::cos(tr), ts = std::sin(tr);
    auto effect = [&](Vec2 l) {
        float x = (l.x - sprite.pivot.x) * stretch.x, y = (l.y - sprite.pivot.y) * stretch.y;
        return Vec2{sprite.pivot.x + tc * x - ts * y + sprite.offset.x,
                    sprite.pivot.y + ts * x + tc * y + sprite.offset.y};
    };
    // Local units → target pixels: scale, rotate, then the camera's mapping (y up → y down).
    auto toPixel = [&](Vec2 l) {
        if (effects) l = effect(l);
        float x = l.x * scale.x, y = l.y * scale.y;
        return Vec2{origin.x + (c * x - s * y) * k, origin.y - (s * x + c * y) * k};
    };

    if (!sprite.image.empty()) {
        float hx = sprite.size.x * 0.5f, hy = sprite.size.y * 0.5f;
        // A tiled picture repeats along x in whole copies about `tile` long.
        int copies = 1;
        if (sprite.tile > 0)
            copies = std::clamp(nearest(std::fabs(sprite.size.x) / sprite.tile), 1, kMaxTiles);
        artPath_ = "art/" + sprite.image;
        // A turn that holds from frame to frame (a lean, which comes in steps, or an object set
        // at an angle) is rasterised turned: smooth edges, one copy. One that keeps turning is
        // mapped: a raster a frame would cost more. So is a lean while the picture stretches (a
        // landing, appearing): every size at every angle would be a raster of its own.
        // The walk that hashes the frame asks the same without remembering: a picture mapped
        // while it turned and copied turned once it holds still is a change to draw.
        bool held =
            hashing_ ? sprite.holdsRotation(o.rotation()) : sprite.heldRotation(o.rotation());
        bool steady = (held || std::fabs(s) < 1e-5f) && stretch == Vec2{1, 1};
        for (int i = 0; i < copies; ++i) {
            float x0 = -hx + sprite.size.x * static_cast<float>(i) / static_cast<float>(copies);
            float x1 = -hx + sprite.size.x * static_cast<float>(i + 1) / static_cast<float>(copies);
            Vec2 corners[4] = {toPixel({x0, hy}), toPixel({x1, hy}), toPixel({x1, -hy}),
                               toPixel({x0, -hy})};
            drawArt(artPath_, corners, sprite.colour, steady);
        }
        return;
    }
    float zoom = std::fabs(k) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    const ShapeMesh& mesh = sprite.mesh(zoom);
    if (mesh.contour.empty()) return;
    // Upright boxes (floors, walls, doors) take the cheap path.
    bool upright = (std::fabs(s) < 1e-5f || std::fabs(c) < 1e-5f) && sprite.tilt == 0;
    if (upright &&
        (sprite.shape == ShapeKind::Rectangle || sprite.shape == ShapeKind::RoundedRectangle)) {
        Vec2 a = toPixel({-sprite.size.x * 0.5f, -sprite.size.y * 0.5f});
        Vec2 b = toPixel({sprite.size.x * 0.5f, sprite.size.y * 0.5f});
        Vec2 half{std::fabs(b.x - a.x) * 0.5f, std::fabs(b.y - a.y) * 0.5f};
        if (drawUprightBox(sprite, mesh, {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}, half, zoom))
            return;
    }
    scratch_.clear();
    for (Vec2 p : mesh.contour) scratch_.push_back(toPixel(p));
    bool band = !mesh.ring.empty() && sprite.outline.a > 0;
    if (band) {
        ringPx_.clear();
        for (Vec2 p : mesh.ring) ringPx_.push_back(toPixel(p));
    }
    // A turning sprite would need a new stamp every frame; a still one keeps its stamp.
    if (!hashing_ && (sprite.sameRotation(o.rotation()) || upright))
        return drawShape(scratch_, mesh, band ? &ringPx_ : nullptr, sprite.colour, sprite.outline);
    fillContour(scratch_, mesh, sprite.colour);
    if (band) fillTriangles(ringPx_, mesh.ringFill, sprite.outline);
}

}  // namespace eng
