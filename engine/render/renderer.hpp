#pragma once
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/math.hpp"
#include "engine/render/art_cache.hpp"
#include "engine/render/shapes.hpp"
#include "engine/render/stamp_cache.hpp"
#include "engine/render/text_cache.hpp"
#include "engine/render/view.hpp"

namespace eng {

class World;
class GameObject;
class Sprite;
struct UiElement;

/// Draws frames onto an SDL renderer (a window's or a software one on a surface): the world's
/// sprites through the main camera, letterboxed to its aspect, then every active canvas.
class Renderer {
public:
    /// `assets` is the folder holding art/ and fonts/DejaVuSans.ttf (.outlines in the page).
    Renderer(SDL_Renderer* target, std::string assets);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    /// Clears the target and draws one whole frame of `world`, unless it would put down exactly
    /// the pixels of the last one (then the target keeps them and nothing is drawn). On a
    /// software target a frame that differs from the last only in part is drawn only inside the
    /// area the changed primitives covered, then and now (see drewOnly). It is drawn
    /// `alpha` (0..1) of a fixed step past the last one: what moves in steps is drawn between
    /// its last two stepped poses.
    void drawFrame(const World& world, float alpha = 1.0f);
    /// Draws the sprites of `root` and its active children through `view`, in sort order (a
    /// template shown in the UI, say).
    void drawTree(const GameObject& root, const CameraView& view);
    /// False when the last drawFrame found nothing changed (a window then need not present).
    bool drewLastFrame() const { return drewLast_; }
    /// The next frame is drawn whatever it holds (the window's pixels were lost, say).
    void invalidate() { haveLast_ = false; }
    /// The view the last frame was drawn with (pixels of the target).
    const CameraView& lastView() const { return view_; }
    /// Whether the world's back sprites that stayed put may be copied from one picture of them
    /// (on by default on a software target; tests compare frames drawn with and without it).
    void setLayerCache(bool on);
    /// The world sprites the last drawn frame copied from that picture instead of drawing.
    std::size_t cachedSprites() const { return skip_; }
    /// Whether the last drawn frame was drawn only inside `area` (what changed since the one
    /// before; the rest of the target still shows it), so only that part need be presented.
    bool drewOnly(SDL_Rect& area) const {
        area = area_;
        return drewLast_ && partial_;
    }
    /// Whether a frame may be drawn only where it changed (on by default).
    void setPartialFrames(bool on) { partialFrames_ = on; }

    SDL_Renderer* target() const { return target_; }
    TextCache& text() { return text_; }
    ArtCache& art() { return art_; }
    /// A picture (path under the assets folder) over a quad given by its corners top-left,
    /// top-right, bottom-right, bottom-left in target pixels, rasterised for the size it covers.
    /// Upright quads (mirrored or not) are copied pixel for pixel; turned ones are mapped, or
    /// with `steadyTurn` (an angle that changes seldom: a lean, a set angle) on a software target
    /// rasterised turned and copied: smooth edges, and far cheaper than mapping it every frame.
    void drawArt(const std::string& path, const Vec2 corners[4], Colour tint,
                 bool steadyTurn = false);

    // Drawing primitives in target pixels, batched until the next flush.
    void fillTriangles(const std::vector<Vec2>& points, const std::vector<int>& indices,
                       Colour colour);
    /// A shape's contour in pixels, filled by its own triangles or, when convex, by a strip
    /// that suits a software rasterizer better.
    void fillContour(const std::vector<Vec2>& points, const ShapeMesh& mesh, Colour colour);
    /// An upright shape in target pixels with an optional band along its edge (`ring`, laid out
    /// as the mesh's ring); on a software target drawn from a cached stamp when that is cheaper.
    void drawShape(const std::vector<Vec2>& contour, const ShapeMesh& mesh,
                   const std::vector<Vec2>* ring, Colour fill, Colour outline);
    /// An axis-aligned box from (x0, y0) to (x1, y1); on a software target opaque boxes are
    /// copied from a solid tile, far cheaper than rasterizing two triangles.
    void fillBox(float x0, float y0, float x1, float y1, Colour colour);
    /// The same with rounded corners of `radius` pixels.
    void fillRoundedBox(float x0, float y0, float x1, float y1, float radius, Colour colour);
    /// A texture stretched over a quad: corners top-left, top-right, bottom-right, bottom-left.
    void drawTexture(SDL_Texture* texture, const Vec2 corners[4], Colour tint);
    void drawTexture(SDL_Texture* texture, SDL_Rect dst, Colour tint);
    void flush();

private:
    void drawWorld(const World& world, const CameraView& view);
    void drawSprite(const Sprite& sprite, const CameraView& view);
    void drawSorted(const CameraView& view);  // sprites_, in draw order
    bool drawUprightBox(const Sprite& sprite, const ShapeMesh& mesh, Vec2 centre, Vec2 half,
                        float unitPixels);
    SDL_Texture* solid(SDL_Color c);
    void drawAll(const World& world);
    void chooseCachedLayers();
    bool paintCachedLayers();
    void dropLayerCache();
    // The pixels an upright picture covers; false when the quad is turned.
    bool uprightRect(const Vec2 corners[4], SDL_Rect& r) const;
    // During the hashing walk: `upright` is the picture's pixels, null when it is turned.
    void noteCover(const std::string& path, const SDL_Rect* upright, bool flipX, bool flipY,
                   Colour tint);
    // A translucent picture copied tile run by tile run: clear ones skipped, solid ones (when
    // `solidCopies`, no alpha is applied) without blending.
    void copyTiles(const ArtImage& img, const SDL_Rect& dst, bool solidCopies, int outW, int outH);
    // An opaque picture of rows each one colour is put down as fills, at the next flush.
    void queueRows(const std::shared_ptr<const ArtRows>& rows, const SDL_Rect& dst, SDL_Color tint);
    void fillRows();
    // A rasterised picture copied to `dst`, tinted: tile by tile where it has tiles, blended
    // only where it must be.
    void copyArt(const ArtImage& img, const SDL_Rect& dst, SDL_Color c, int outW, int outH);
    // A turned quad from a picture rasterised turned; false when there is none to be had.
    bool copyTurned(const std::string& path, const Vec2 corners[4], int w, int h, Colour tint,
                    int outW, int outH);
    void mix(const void* p, std::size_t n);
    void mark(const Vec2* points, std::size_t n);
    void mark(const std::vector<Vec2>& points) { mark(points.data(), points.size()); }
    bool findChangedArea();
    void mix(const std::vector<Vec2>& points) { mix(points.data(), points.size() * sizeof(Vec2)); }
    template <class T>
    void mixValue(const T& v) {
        mix(&v, sizeof v);
    }

    struct Entry {
        int order;
        float z;
        std::size_t seq;
        const Sprite* sprite;
    };
    SDL_Renderer* target_;
    std::string assets_;
    TextCache text_;
    ArtCache art_;
    std::string artPath_;
    std::vector<Entry> sprites_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<int> strip_;
    std::vector<Vec2> corner_;
    bool batchOpaque_ = true;
    struct RowFill {
        std::shared_ptr<const ArtRows> rows;  // none: nothing waits
        SDL_Rect dst;
        SDL_Color tint;
    };
    RowFill pendingRows_;
    bool painting_ = false;  // drawing a stamp: colours are written, not blended
    StampCache stamps_;
    std::string stampKey_;
    std::vector<Vec2> ringPx_, shifted_, shiftedRing_;
    bool software_ = false;
    std::map<std::uint32_t, SDL_Texture*> solids_;  // opaque colour → a tile of it
    std::vector<Vec2> scratch_;
    std::vector<UiElement> uiElements_;  // the canvases' elements, collected again each pass
    CameraView view_;
    int targetW_ = 0, targetH_ = 0;  // pixels of the frame being drawn
    float alpha_ = 1.0f;
    // A frame is first walked without drawing, hashing every primitive it would put down.
    bool hashing_ = false, haveLast_ = false, drewLast_ = true;
    bool leading_ = false, skipClear_ = false;
    std::vector<std::pair<int, int>> cover_;  // x spans of opaque pictures under everything
    std::uint64_t hash_ = 0, lastHash_ = 0;
    int sinceDrawn_ = 0;
    // The world's first sprites in draw order, drawn once into a picture of the whole target
    // while they stay the same, so a frame where only the character moves copies the sky, the
    // hills and the floors in one go. `layerHashes_` is the frame's running hash after each
    // world sprite: equal at the same index, the frames agree up to that sprite.
    Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;  // the target's pixels
    SDL_Color background_{0, 0, 0, 255};
    bool layerCache_ = false, worldPass_ = false, building_ = false;
    std::vector<std::uint64_t> layerHashes_, lastLayerHashes_;
    SDL_Texture* layers_ = nullptr;
    int layersW_ = 0, layersH_ = 0;
    std::size_t layerCount_ = 0;   // sprites the picture holds
    std::uint64_t layerHash_ = 0;  // the running hash after them
    std::uint64_t candidate_ = 0;  // a stable run of sprites seen, not yet drawn into it
    int candidateFrames_ = 0;
    std::size_t candidateCount_ = 0;
    std::size_t skip_ = 0;  // sprites this frame takes from the picture
    // Every primitive of a frame with its own hash and the pixels it may touch: where the
    // frames differ, only the area the changed ones covered (then and now) is drawn again.
    struct Mark {
        std::uint64_t hash;
        SDL_Rect rect;
    };
    std::vector<Mark> marks_, lastMarks_;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order_, lastOrder_;
    std::vector<char> kept_, lastKept_;
    std::uint64_t prim_ = 0, header_ = 0, lastHeader_ = 0;
    SDL_Rect markClip_{0, 0, 0, 0}, area_{0, 0, 0, 0}, worldClip_{0, 0, 0, 0};
    bool partialFrames_ = true, partial_ = false;
    int sinceFull_ = 0;
};

/// An 8-bit SDL colour from a 0..1 colour.
SDL_Color toSdl(Colour c);

}  // namespace eng
