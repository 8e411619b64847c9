#pragma once
#include <SDL.h>

#include <cstdint>

namespace eng {

/// For the texture caches: once every 60 frames, drops the entries unused for more than `keep`
/// frames (`lastUsed` in frames) and destroys their textures (`texture(entry)` names one).
template <class Map, class TextureOf>
void dropUnused(Map& entries, std::uint64_t frame, std::uint64_t keep, TextureOf texture) {
    if (frame % 60 != 0) return;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.lastUsed + keep < frame) {
            if (SDL_Texture* t = texture(it->second)) SDL_DestroyTexture(t);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
