#pragma once
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/engine.hpp"

namespace eng {

/// Steps every animator on an active object once per frame, after the frame handlers and
/// sequences, by the scaled frame time (real time for `unscaledTime` animators). The app adds
/// it with `engine.addSystem(&anim)`.
class AnimSystem : public System {
  public:
    void afterUpdate(float dt) override;

  private:
    std::vector<Behaviour*> scratch_;
    std::vector<Handle<Animator>> animators_;
};

}  // namespace eng
