#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/render/renderer.hpp"

namespace eng {

/// A render target without any display: SDL's software renderer drawing into a surface.
class OffscreenTarget {
public:
    static constexpr int kWidth = 1280, kHeight = 720;

    explicit OffscreenTarget(std::string assets, int width = kWidth, int height = kHeight);
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    ~OffscreenTarget();

    /// False when the surface or the software renderer could not be made (see error()).
    bool ok() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }

    /// Draws one frame of `world` into the surface, `alpha` of a fixed step past the last one
    /// (Renderer::drawFrame).
    void draw(const World& world, float alpha = 1.0f);
    /// The pixel at (x, y) as 0xRRGGBBAA.
    std::uint32_t pixel(int x, int y) const;
    SDL_Surface* surface() const { return surface_; }
    Renderer& renderer() { return *renderer_; }
    /// Writes the surface as a PNG; false with `error` set when it cannot.
    bool savePng(const std::string& path, std::string& error) const;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::string error_;
};

}  // namespace eng
