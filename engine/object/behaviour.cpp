/*
 * Links a behaviour to the world of its owner: engine is looked up through it, and startSequence
 * hands the sequence to its scheduler, tied to the owner. HandleBase::set stores a behaviour as
 * its object's Ref plus an index.
 */
#include "engine/object/behaviour.hpp"

#include "engine/object/world.hpp"

namespace eng {

Ref objectOf(const Behaviour& b) {
    return b.object();
}

Engine& Behaviour::engine() const {
    Engine* e = owner_ ? owner_->world().engine() : nullptr;
    if (!e) throw MissingObject("no engine runs this object");
    return *e;
}

void Behaviour::startSequence(Sequence seq) {
    if (!owner_) return;
    World& w = owner_->world();
    w.scheduler().start(std::move(seq), owner_->ref(), w.now());
}

void HandleBase::set(const Behaviour* b) {
    // Cleared first, so a null or ownerless behaviour leaves obj empty.
    obj = {};
    slot = 0;
    if (!b) return;
    obj = b->object();
    GameObject* o = obj.get();
    if (!o) return;
    for (std::size_t i = 0; i < o->behaviourCount(); ++i)
        if (o->behaviour(i) == b) slot = static_cast<std::uint16_t>(i);
}

}  // namespace eng
