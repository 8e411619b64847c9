/*
 * Keeps an object's place in the tree and derives its world transform and active state from it.
 * Only local position, rotation and scale are stored; world values are worked out on demand by
 * walking the parents until the root, whose parent resolves to null. Writes go through
 * touchTransform, and the world holds the tag names, the root lists and the awakening of objects.
 */
#include "engine/object/game_object.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/trig.hpp"
#include "engine/object/behaviour.hpp"
#include "engine/object/world.hpp"

namespace eng {

namespace {
// The parent, resolved through the object's own world (the walks up the tree are hot).
GameObject* up(const GameObject* o) {
    return o->world().resolve(o->parent());
}
}  // namespace

GameObject::GameObject(World* w, Ref self, std::string name, Realm realm)
    : world_(w), self_(self), name_(std::move(name)), realm_(realm) {}

GameObject::~GameObject() = default;

// Only this object's version moves; its children's do not, though their world transforms change
// too. Whoever caches a world transform has to watch the ancestors or the world's epoch as well.
void GameObject::touchTransform() {
    ++transformVersion_;
    world_->bumpTransformEpoch();
}

const std::string& GameObject::tag() const {
    return world_->tagName(tag_);
}

void GameObject::setTag(std::string_view tag) {
    tag_ = world_->internTag(tag);
}

bool GameObject::compareTag(std::string_view tag) const {
    return world_->tagName(tag_) == tag;
}

bool GameObject::activeInHierarchy() const {
    if (realm_ == Realm::Template) return false;  // a template is never part of the scene
    for (const GameObject* o = this; o; o = up(o))
        if (!o->active_ || o->dead_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    if (active && !isTemplate() && activeInHierarchy()) world_->awaken(self_);
}

void GameObject::setLocalPosition(Vec3 p) {
    localPos_ = p;
    touchTransform();
}

void GameObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    touchTransform();
}

void GameObject::setLocalRotation(float degrees) {
    rotation_ = degrees;
    touchTransform();
}

// Each level scales, then rotates, then translates. With scale 2, rotation 90 and position (5, 0),
// the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
Vec2 GameObject::transformPoint(Vec2 p) const {
    Vec2 q = p;
    for (const GameObject* o = this; o; o = up(o)) {
        float sx = q.x * o->localScale_.x, sy = q.y * o->localScale_.y;
        float r = o->rotation_ * kDegToRad;
        float s, c;
        trig::sincos(r, s, c);
        q = {c * sx - s * sy + o->localPos_.x, s * sx + c * sy + o->localPos_.y};
    }
    return q;
}

// Undoes transformPoint in the opposite order, outermost parent first, and at each level
// translation, then rotation, then scale.
Vec2 GameObject::inverseTransformPoint(Vec2 world) const {
    Vec2 p = world;
    if (GameObject* par = up(this)) p = par->inverseTransformPoint(world);
    Vec2 d = p - localPos_.xy();
    float r = -rotation_ * kDegToRad;
    float s, c;
    trig::sincos(r, s, c);
    Vec2 u{c * d.x - s * d.y, s * d.x + c * d.y};
    // A zero scale cannot be inverted; keep that axis where it is.
    return {localScale_.x != 0 ? u.x / localScale_.x : 0,
            localScale_.y != 0 ? u.y / localScale_.y : 0};
}

Vec3 GameObject::position() const {
    GameObject* par = up(this);
    if (!par) return localPos_;
    Vec2 xy = par->transformPoint(localPos_.xy());
    // Depth only adds up along the parents: scale and rotation leave it alone, and setPosition
    // relies on that when it subtracts the parent's z.
    return {xy.x, xy.y, par->position().z + localPos_.z};
}

void GameObject::setPosition(Vec3 world) {
    GameObject* par = up(this);
    if (!par) {
        setLocalPosition(world);
        return;
    }
    Vec2 local = par->inverseTransformPoint(world.xy());
    setLocalPosition({local.x, local.y, world.z - par->position().z});
}

float GameObject::rotation() const {
    float r = 0;
    for (const GameObject* o = this; o; o = up(o)) r += o->rotation_;
    return r;
}

Vec2 GameObject::lossyScale() const {
    Vec2 s{1, 1};
    for (const GameObject* o = this; o; o = up(o)) {
        s.x *= o->localScale_.x;
        s.y *= o->localScale_.y;
    }
    return s;
}

void GameObject::setParent(Ref newParent, bool keepWorld) {
    GameObject* np = newParent.get();
    // Refuse cycles: an object cannot go under itself or its own descendants.
    for (GameObject* o = np; o; o = up(o))
        if (o == this) return;
    // The world values are read before detach, while the walk still goes through the old parent.
    Vec3 wp = position();
    float wr = rotation();
    Vec2 ws = lossyScale();
    world_->detach(*this);  // from the root list of the realm it is in now
    // The whole subtree joins the new parent's realm: a kept parent keeps its children.
    if (np && np->realm_ != realm_ && realm_ != Realm::Template) {
        std::vector<GameObject*> stack{this};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->realm_ = np->realm_;
            for (const Ref& c : g->children_)
                if (GameObject* co = c.get()) stack.push_back(co);
        }
    }
    // Testing np rather than newParent makes an object with a stale parent reference a root.
    world_->attach(*this, np ? newParent : Ref{});
    if (keepWorld) {
        Vec2 ps = np ? np->lossyScale() : Vec2{1, 1};
        // The new parent's share is taken out: world rotation 90 under a parent at 30 leaves 60
        // locally, and world scale 2 under 4 leaves 0.5.
        rotation_ = wr - (np ? np->rotation() : 0);
        localScale_.x = ps.x != 0 ? ws.x / ps.x : ws.x;
        localScale_.y = ps.y != 0 ? ws.y / ps.y : ws.y;
        setPosition(wp);
    }
    // Needed even without keepWorld: the local values stay, but the world transform changes with
    // the parent.
    touchTransform();
}

Behaviour& GameObject::addBehaviour(std::unique_ptr<Behaviour> b, bool awaken) {
    // The owner is set before awakening, because handlers reach their object through it. The
    // returned reference outlasts growth of the list, which moves only the pointers.
    b->owner_ = this;
    Behaviour& ref = *b;
    behaviours_.push_back(std::move(b));
    if (awaken && !isTemplate() && activeInHierarchy()) world_->awaken(self_);
    return ref;
}

}  // namespace eng
