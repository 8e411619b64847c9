/*
 * Paints a picture into its own texture the first time a key is asked for and returns that texture
 * on later calls. A hit ignores the size and the paint function, so the key has to cover
 * everything that changes the picture. Hits record the frame counter that endFrame() advances,
 * which decides what is dropped.
 */
#include "engine/render/stamp_cache.hpp"

#include <SDL.h>

#include "engine/render/texture_ageing.hpp"

namespace eng {

namespace {
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::size_t kMaxStamps = 4096;  // a scene that keeps making new looks starts over
}  // namespace

StampCache::~StampCache() {
    clear();
}

void StampCache::clear() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
}

SDL_Texture* StampCache::get(const std::string& key, int w, int h,
                             const std::function<void()>& paint) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    // This destroys textures returned earlier, so a pointer from get() must not be held across a
    // later call.
    if (entries_.size() >= kMaxStamps) clear();
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (t) {
        // Switching targets forgets the clip of a texture target: it is put back after.
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer_, &clip);
        bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
        SDL_SetRenderTarget(renderer_, t);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        paint();
        SDL_SetRenderTarget(renderer_, previous);
        SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    // A null texture is stored as well: a failed creation is not tried again until its entry is
    // dropped.
    entries_.emplace(key, Entry{t, frame_});
    return t;
}

void StampCache::endFrame() {
    ++frame_;
    dropUnused(entries_, frame_, kKeepFrames, [](const Entry& e) { return e.texture; });
}

}  // namespace eng
