#pragma once
#include "engine/engine.hpp"

namespace eng {

class Renderer;

/// Plugs rendering into the frame loop: draws every frame into a window's renderer, or nothing
/// when it has none (headless runs render screenshots on demand).
class RenderSystem : public System {
public:
    RenderSystem(World& world, Renderer* renderer) : world_(world), renderer_(renderer) {}
    void render(float alpha) override;
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* renderer() const { return renderer_; }

private:
    World& world_;
    Renderer* renderer_;
};

}  // namespace eng
