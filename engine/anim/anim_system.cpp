#include "engine/anim/anim_system.hpp"

namespace eng {

void AnimSystem::afterUpdate(float dt) {
    World& world = engine_.world();
    world.collectBehaviours(scratch_);
    animators_.clear();
    for (Behaviour* b : scratch_)
        if (&b->classInfo() == &classInfoOf<Animator>())
            animators_.emplace_back(static_cast<Animator*>(b));
    // Handles, not pointers: an animator that switches an object on runs creation handlers,
    // which may remove other objects.
    for (const Handle<Animator>& h : animators_) {
        Animator* a = h.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        float step = a->unscaledTime ? engine_.clock().unscaledDeltaTime() : dt;
        world.invoke(*a, "Animator", [a, step] { a->update(step); });
    }
}

}  // namespace eng
