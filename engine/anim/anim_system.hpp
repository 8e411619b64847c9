#pragma once
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/engine.hpp"

namespace eng {

/// Steps every animator on an active object once per frame, after the frame handlers and
/// sequences, by the scaled frame time (real time for `unscaledTime` animators).
class AnimSystem : public System {
public:
    /// Steps `engine`'s animators; the engine plugs it in (makeSystem, or addSystem).
    explicit AnimSystem(Engine& engine) : engine_(engine) {}
    AnimSystem(const AnimSystem&) = delete;
    ~AnimSystem() override { engine_.removeSystem(this); }
    void afterUpdate(float dt) override;

private:
    Engine& engine_;
    std::vector<Behaviour*> scratch_;
    std::vector<Handle<Animator>> animators_;
};

}  // namespace eng
