#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/object/math.hpp"
#include "engine/render/text_cache.hpp"
#include "engine/render/view.hpp"

namespace eng {

class World;
class Sprite;

/// Draws frames onto an SDL renderer (a window's or a software one on a surface): the world's
/// sprites through the main camera, letterboxed to its aspect, then every active canvas.
class Renderer {
public:
    /// `assets` is the folder holding images/ and fonts/DejaVuSans.ttf.
    Renderer(SDL_Renderer* target, std::string assets);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    /// Clears the target and draws one whole frame of `world`.
    void drawFrame(const World& world);
    /// The view the last frame was drawn with (pixels of the target).
    const CameraView& lastView() const { return view_; }

    SDL_Renderer* target() const { return target_; }
    TextCache& text() { return text_; }
    /// The texture of a picture file (path under the assets folder), loaded once; none if it
    /// cannot be read.
    SDL_Texture* texture(const std::string& path);

    // Drawing primitives in target pixels, batched until the next flush.
    void fillTriangles(const std::vector<Vec2>& points, const std::vector<int>& indices,
                       Colour colour);
    void fillRect(float x, float y, float w, float h, Colour colour);
    /// A texture stretched over a quad: corners top-left, top-right, bottom-right, bottom-left.
    void drawTexture(SDL_Texture* texture, const Vec2 corners[4], Colour tint);
    void drawTexture(SDL_Texture* texture, SDL_Rect dst, Colour tint);
    void flush();

private:
    void drawWorld(const World& world, const CameraView& view);
    void drawSprite(const Sprite& sprite, const CameraView& view);

    struct Entry {
        int order;
        float z;
        std::size_t seq;
        const Sprite* sprite;
    };
    SDL_Renderer* target_;
    std::string assets_;
    TextCache text_;
    std::map<std::string, SDL_Texture*, std::less<>> images_;
    std::vector<Entry> sprites_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> scratch_;
    CameraView view_;
};

/// An 8-bit SDL colour from a 0..1 colour.
SDL_Color toSdl(Colour c);

}  // namespace eng
