#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

/// Shapes drawn once into small textures, then copied each frame. On a software target a copy
/// costs a fraction of rasterizing the shape's triangles again; unused stamps are dropped.
class StampCache {
public:
    explicit StampCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    StampCache(const StampCache&) = delete;
    StampCache& operator=(const StampCache&) = delete;
    ~StampCache();

    /// The stamp for `key` (w × h pixels); a new one is cleared to transparent and `paint` draws
    /// it while it is the render target. None when the texture cannot be made.
    SDL_Texture* get(const std::string& key, int w, int h, const std::function<void()>& paint);
    /// Drops stamps unused for a while; call once per drawn frame.
    void endFrame();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    void clear();

    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace eng
