/*
 * Builds a chain of surface, software renderer and Renderer, each made from the one before, so
 * frames land in the surface's memory, where they can be read or saved. If a step of the
 * constructor fails, the later links stay null and error_ holds the reason.
 */
#include "engine/platform/headless/offscreen.hpp"

#include <SDL_image.h>

namespace eng {

OffscreenTarget::OffscreenTarget(std::string assets, int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        error_ = std::string("cannot make a surface: ") + SDL_GetError();
        return;
    }
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdl_) {
        error_ = std::string("cannot make a software renderer: ") + SDL_GetError();
        return;
    }
    renderer_ = std::make_unique<Renderer>(sdl_, std::move(assets));
}

OffscreenTarget::~OffscreenTarget() {
    renderer_.reset();  // its textures belong to the SDL renderer
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenTarget::draw(const World& world, float alpha) {
    if (!renderer_) return;
    renderer_->drawFrame(world, alpha);
    // SDL may queue draw calls; flushing carries them out, so the surface holds the finished frame
    // before it is read.
    SDL_RenderFlush(sdl_);
}

std::uint32_t OffscreenTarget::pixel(int x, int y) const {
    // Coordinates outside the surface give 0, the same value as a transparent black pixel.
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    // pitch counts bytes and may exceed the width times 4, so the row is found in bytes before x
    // counts pixels.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(p, surface_->format, &r, &g, &b, &a);
    // Opaque red, 0xFFFF0000 in the ARGB surface, comes out as 0xFF0000FF.
    return (Uint32{r} << 24) | (Uint32{g} << 16) | (Uint32{b} << 8) | a;
}

bool OffscreenTarget::savePng(const std::string& path, std::string& error) const {
    if (!surface_) {
        error = error_;
        return false;
    }
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace eng
