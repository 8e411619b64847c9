/*
 * Mirrors the world's bodies and colliders into a Box2D world, steps it and carries the results
 * back. Objects queued by track() or the first scan become records, which hold what was last
 * synced so that a step rebuilds just what changed. fixedStep() fixes the order: examine new
 * objects, settle bodies, then fixtures, then masses, step, write poses back, and report touches
 * last, since handlers may change the world. Records are held by pointer because Box2D user data,
 * byId_ and collider owners point at them, so their addresses must stay put.
 */
#include "engine/physics/physics_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/trig.hpp"
#include "engine/physics/box2d.hpp"
#include "engine/physics/rigidbody_2d.hpp"

namespace eng {

namespace {

// Solver passes per step: more make stacks and joints stiffer and cost more time.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// Slot index in the high half, generation in the low: index 3, generation 2 gives
// 0x0000000300000002. An object that reuses the slot under another generation gets another id.
std::uint64_t idOf(const Ref& r) {
    return (static_cast<std::uint64_t>(r.index()) << 32) | r.generation();
}

b2BodyType toBox2d(BodyType t) {
    switch (t) {
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: return b2_staticBody;
        case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}

// Counter-clockwise for positive angles: (1, 0) turned by a quarter turn gives (0, 1).
Vec2 rotate(Vec2 v, float radians) {
    float s, c;
    trig::sincos(radians, s, c);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The pose of `o` in the unscaled frame of its ancestor `top`, which is the frame of top's
// Box2D body. False when `top` is no ancestor.
bool poseUnder(const GameObject& o, const GameObject& top, Vec2& pos, float& degrees) {
    // Carries o's origin up one frame at a time, by scale, then rotation, then translation. From
    // (2, 0) under a parent with scale 3, rotation 90 and position (1, 0): scaled (6, 0), turned
    // (0, 6), moved (1, 6).
    Vec2 q{};
    float r = 0;
    const GameObject* g = &o;
    while (g != &top) {
        if (!g) return false;
        Vec3 s = g->localScale();
        q = rotate({q.x * s.x, q.y * s.y}, g->localRotation() * kDegToRad) +
            g->localPosition().xy();
        r += g->localRotation();
        g = g->parent().get();
    }
    // A Box2D body has position and angle but no scale, so top's scale is applied here while its
    // position and rotation are left to the body.
    Vec2 s = top.lossyScale();
    pos = {q.x * s.x, q.y * s.y};
    degrees = r;
    return true;
}

// Box2D keeps a skin of b2_polygonRadius around polygons; shrinking boxes by it keeps the
// outline at the declared size (and flush with a capsule's end circles).
float shrunk(float half) {
    // A half extent of 3 radii becomes 2. One of 2 radii or less stays whole, as shrinking would
    // take half of it or more, down to nothing or below.
    return half > 2 * b2_polygonRadius ? half - b2_polygonRadius : half;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Engine& engine)
    : engine_(engine), world_(engine.world()), b2_(std::make_unique<b2World>(b2Vec2(0, -9.81f))) {
    // Bodies moved by writing positions, and zones that report every step: nothing may doze.
    b2_->SetAllowSleeping(false);
}

PhysicsSystem::~PhysicsSystem() {
    // The loop tests the object before rb, because rb points into the object and dangles once that
    // is gone.
    engine_.removeSystem(this);
    // The world outlives its systems: its bodies let go of the Box2D bodies going now.
    for (auto& r : records_)
        if (r->obj.get() && r->rb) r->rb->live_.body = nullptr;
}

Vec2 PhysicsSystem::gravity() const {
    b2Vec2 g = b2_->GetGravity();
    return {g.x, g.y};
}

void PhysicsSystem::setGravity(Vec2 g) {
    b2_->SetGravity({g.x, g.y});
}

// Counts static bodies too, including those made for colliders without a Rigidbody2D.
std::size_t PhysicsSystem::bodyCount() const {
    return static_cast<std::size_t>(b2_->GetBodyCount());
}

// Only queues: the next fixedStep() examines the object, and skips it if it has gone by then.
void PhysicsSystem::track(Ref object) {
    pending_.push_back(object);
}

// Tells the tracker alone; the record and its body go when fixedStep() finds the reference dead.
// During a scene unload nobody is told, and sceneUnloaded() forgets the reports instead.
void PhysicsSystem::objectRemoved(Ref object) {
    if (world_.unloadingScene()) return;
    tracker_.objectRemoved(world_, object);
}

void PhysicsSystem::scanWorld() {
    // Objects made before this system existed; inactive ones too, for when they wake.
    std::vector<Ref> stack;
    for (Realm realm : {Realm::Scene, Realm::Kept})
        stack.insert(stack.end(), world_.roots(realm).begin(), world_.roots(realm).end());
    while (!stack.empty()) {
        Ref r = stack.back();
        stack.pop_back();
        GameObject* o = r.get();
        if (!o) continue;
        // An object may already be queued through track(); examine() finds its record again, so
        // duplicates do no harm.
        if (o->get<Collider2D>() || o->get<Rigidbody2D>()) pending_.push_back(r);
        stack.insert(stack.end(), o->children().begin(), o->children().end());
    }
}

// Creates the object's record or refreshes it, so it can run again after behaviours were added.
// Colliders already known keep their records, and with them their live fixtures.
void PhysicsSystem::examine(GameObject& o) {
    std::uint64_t id = idOf(o.ref());
    ObjectRec*& slot = byId_[id];
    if (!slot) {
        records_.push_back(std::make_unique<ObjectRec>());
        slot = records_.back().get();
        slot->obj = o.ref();
        slot->id = id;
    }
    ObjectRec& r = *slot;
    r.rb = o.get<Rigidbody2D>();
    for (auto& b : o.behaviours()) {
        auto* col = dynamic_cast<Collider2D*>(b.get());
        if (!col) continue;
        auto known = [col](const auto& c) { return c->collider == col; };
        if (std::any_of(r.colliders.begin(), r.colliders.end(), known)) continue;
        auto c = std::make_unique<ColliderRec>();
        c->self = &r;
        c->collider = col;
        r.colliders.push_back(std::move(c));
    }
    // A new Rigidbody2D can take over colliders of descendants, so owners are worked out again for
    // all records, not just this one.
    relink_ = true;
}

// Removes record i and whatever points at it or its body. The last record moves into its place, so
// a caller looping over records must look at index i again.
void PhysicsSystem::dropRecord(std::size_t i) {
    ObjectRec& r = *records_[i];
    for (auto& other : records_)
        for (auto& c : other->colliders) {
            if (c->owner == &r) c->owner = nullptr;
            if (r.body && c->on == r.body) {
                c->on = nullptr;
                c->fixtures = {};
            }
        }
    // Box2D frees the fixtures along with the body, which is why the pointers to them were cleared
    // above rather than destroyed one by one.
    if (r.body) b2_->DestroyBody(r.body);
    // Its colliders may sit on a living ancestor's body.
    for (auto& c : r.colliders)
        if (c->on) destroyFixtures(*c);
    byId_.erase(r.id);
    if (i + 1 != records_.size()) std::swap(records_[i], records_.back());
    records_.pop_back();
    relink_ = true;
}

// Runs one step of dt seconds. No handler runs between the record loop and writeBack(), so the
// objects found alive in the loop are still there when poses are written.
void PhysicsSystem::fixedStep(float dt) {
    if (scanAll_) {
        scanAll_ = false;
        scanWorld();
    }
    if (!pending_.empty()) {
        std::vector<Ref> batch;
        batch.swap(pending_);
        for (const Ref& r : batch)
            if (GameObject* o = r.get()) examine(*o);
    }
    // True when some transform was written since the last writeBack(), or a full look was asked
    // for. While false, the pose comparisons are skipped.
    bool moved = forceScan_ || world_.transformEpoch() != epochSeen_;
    // Both flags are copied and cleared before the loop, so that a request raised during this
    // step, by dropRecord() or writeBack(), survives into the next.
    bool relink = relink_;
    forceScan_ = false;
    relink_ = false;
    for (std::size_t i = 0; i < records_.size();) {
        ObjectRec& r = *records_[i];
        GameObject* o = r.obj.get();
        if (!o) {
            // Colliders that lose their body here get their new one next step.
            dropRecord(i);
            continue;
        }
        r.now = o;
        Ref parent = o->parent();
        // Index 0 is taken as no parent, which saves the lookup for roots.
        r.parent = parent.index() ? parent.get() : nullptr;
        r.active = o->activeSelf() && (!r.parent || r.parent->activeInHierarchy());
        // A root's scale changes only with its own transform.
        if (!r.scaleKnown || (moved && (o->transformVersion() != r.scaleVersion || r.parent))) {
            r.scale = o->lossyScale();
            r.scaleVersion = o->transformVersion();
            r.scaleKnown = true;
        }
        if (relink || !r.parentSeen.sameId(parent)) link(r, *o);
        syncBody(r, moved);
        // A collider owned by an ancestor waits, because that ancestor's record may come later in
        // the list and have no body yet.
        for (auto& c : r.colliders) {
            if (c->owner != &r)
                foreign_.push_back(c.get());  // once every body is settled
            else if (!unchanged(*c))
                syncCollider(*c, moved);
        }
        ++i;
    }
    for (ColliderRec* c : foreign_) syncCollider(*c, moved);
    foreign_.clear();
    // Runs after all fixtures are settled, so a body whose colliders changed several times has its
    // mass worked out once.
    for (auto& r : records_)
        if (r->body && r->massDirty) applyMass(*r);

    b2_->Step(dt, kVelocityIterations, kPositionIterations);
    writeBack();
    reportTouching();
}

// Finds the body each collider belongs to: the nearest Rigidbody2D from the object upwards, else
// the object itself as a static body. A disabled Rigidbody2D still counts, so its colliders leave
// the simulation with it instead of turning static.
void PhysicsSystem::link(ObjectRec& r, GameObject& o) {
    r.parentSeen = o.parent();
    ObjectRec* owner = &r;
    for (GameObject* g = &o; g; g = g->parent().get()) {
        auto it = byId_.find(idOf(g->ref()));
        if (it != byId_.end() && it->second->rb) {
            owner = it->second;
            break;
        }
    }
    r.ownsCollider = owner == &r && !r.colliders.empty();
    for (auto& c : r.colliders) {
        if (c->owner == owner) continue;
        // Fixtures leave the old body here; syncCollider() builds them on the new owner's.
        if (c->on) destroyFixtures(*c);
        c->owner = owner;
    }
}

// Brings the body in line with the object: made, removed, moved or left. With a Rigidbody2D its
// enabled state decides; without one a body exists only if the object owns a collider.
void PhysicsSystem::syncBody(ObjectRec& r, bool moved) {
    GameObject& o = *r.now;
    bool wanted = r.active && (r.rb ? r.rb->enabled() : r.ownsCollider);
    if (!wanted) {
        if (r.body) destroyBody(r, true);
        return;
    }
    if (!r.body) {
        createBody(r, o);
    } else if (moved) {
        bool changed = o.transformVersion() != r.version;
        // A parent's move changes the world pose without touching this object's version.
        if (!changed && r.parent) changed = o.position().xy() != r.pos || o.rotation() != r.rot;
        if (changed) teleport(r, o);
    }
    if (r.rb) updateBodySettings(r);  // without one it stays static
}

// Stores two baselines: the object's pose, by which syncBody() spots moves made outside physics,
// and the body's, by which writeBack() spots moves made by the step. Taken after each write in
// either direction, so the system does not mistake its own writes for someone else's.
void PhysicsSystem::remember(ObjectRec& r, GameObject& o) {
    r.version = o.transformVersion();
    r.pos = o.position().xy();
    r.rot = o.rotation();
    b2Vec2 p = r.body->GetPosition();
    r.bodyPos = {p.x, p.y};
    r.bodyAngle = r.body->GetAngle();
}

void PhysicsSystem::createBody(ObjectRec& r, GameObject& o) {
    b2BodyDef def;
    Vec2 p = o.position().xy();
    def.position.Set(p.x, p.y);
    def.angle = o.rotation() * kDegToRad;
    // destroyFixtures() reads this pointer to find the record whose mass must be redone.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&r);
    def.type = r.rb ? toBox2d(r.rb->type()) : b2_staticBody;
    if (r.rb) {
        const Rigidbody2D& rb = *r.rb;
        def.fixedRotation = rb.freezeRotation;
        def.gravityScale = rb.gravityScale;
        def.linearDamping = rb.linearDamping;
        def.angularDamping = rb.angularDamping;
        if (def.type != b2_staticBody) {
            // Velocities held while there was no body, such as those saved by destroyBody(), take
            // effect here; the angular one is in degrees.
            def.linearVelocity.Set(rb.live_.velocity.x, rb.live_.velocity.y);
            def.angularVelocity = rb.live_.angularVelocity * kDegToRad;
        }
    }
    r.body = b2_->CreateBody(&def);
    remember(r, o);
    if (r.rb) {
        r.rb->live_.body = r.body;
        world_.placedAt(o, p);
        r.mass = r.rb->mass;
    }
    r.massDirty = true;
}

void PhysicsSystem::destroyBody(ObjectRec& r, bool objectAlive) {
    if (objectAlive && r.rb) {
        // Kept for when the object comes back.
        Rigidbody2D::Live& l = r.rb->live_;
        b2Vec2 v = r.body->GetLinearVelocity();
        l.velocity = {v.x, v.y};
        l.angularVelocity = r.body->GetAngularVelocity() / kDegToRad;
        l.body = nullptr;
    }
    // Searches all records, since colliders of descendants may sit on this body. Their pointers
    // are cleared before Box2D frees the fixtures.
    for (auto& other : records_)
        for (auto& c : other->colliders)
            if (c->on == r.body) {
                c->on = nullptr;
                c->fixtures = {};
            }
    b2_->DestroyBody(r.body);
    r.body = nullptr;
}

// SetTransform leaves the velocity alone, so a moving body keeps its speed after the jump.
void PhysicsSystem::teleport(ObjectRec& r, GameObject& o) {
    Vec2 p = o.position().xy();
    r.body->SetTransform({p.x, p.y}, o.rotation() * kDegToRad);
    remember(r, o);
    if (r.rb) world_.placedAt(o, p);
}

void PhysicsSystem::updateBodySettings(ObjectRec& r) {
    b2Body& b = *r.body;
    b2BodyType type = r.rb ? toBox2d(r.rb->type()) : b2_staticBody;
    if (b.GetType() != type) {
        b.SetType(type);
        // Box2D recomputes the mass from fixture densities when the type or fixed rotation
        // changes, which overwrites the mass the game set.
        r.massDirty = true;
    }
    if (!r.rb) return;
    Rigidbody2D& rb = *r.rb;
    if (rb.live_.body != r.body) {
        // A Rigidbody2D added to an object that already had a static body.
        rb.live_.body = r.body;
        b2Vec2 p = b.GetPosition();
        world_.placedAt(*r.obj.get(), {p.x, p.y});
    }
    b.SetGravityScale(rb.gravityScale);
    b.SetLinearDamping(rb.linearDamping);
    b.SetAngularDamping(rb.angularDamping);
    if (b.IsFixedRotation() != rb.freezeRotation) {
        b.SetFixedRotation(rb.freezeRotation);
        r.massDirty = true;
    }
    if (rb.mass != r.mass) {
        r.mass = rb.mass;
        r.massDirty = true;
    }
}

// The usual case, a collider on its own object's body that nobody touched: checked first and
// cheaply, as every collider is looked at every step.
bool PhysicsSystem::unchanged(const ColliderRec& c) const {
    const Collider2D& col = *c.collider;
    return c.on && c.on == c.self->body && c.self->active && col.enabled() &&
           c.self->scale == c.scale && col.inputs() == c.inputs;
}

// Puts the collider's fixtures on its owner's body, or takes them off, and rebuilds them only when
// an input, the scale or the pose relative to the body differs.
void PhysicsSystem::syncCollider(ColliderRec& c, bool moved) {
    const Collider2D& col = *c.collider;
    ObjectRec* owner = c.owner;
    bool wanted = owner && owner->body && col.enabled() && c.self->active;
    if (!wanted) {
        if (c.on) destroyFixtures(c);
        return;
    }
    if (c.on && c.on != owner->body) destroyFixtures(c);

    Vec2 relPos = c.relPos;
    float relRot = c.relRot;
    // On its own object's body the collider's frame is the body's frame. Otherwise the relative
    // pose is worked out again only after a transform changed or when there are no fixtures yet.
    if (owner == c.self) {
        relPos = {};
        relRot = 0;
    } else if (moved || !c.on) {
        GameObject* top = owner->obj.get();
        if (!top || !poseUnder(*c.self->now, *top, relPos, relRot)) {
            if (c.on) destroyFixtures(c);
            return;
        }
    }
    ColliderInputs in = col.inputs();
    Vec2 scale = c.self->scale;
    if (c.on && in == c.inputs && scale == c.scale && relPos == c.relPos && relRot == c.relRot)
        return;
    if (c.on) destroyFixtures(c);
    // Stored before the build, because buildFixtures() reads scale and relative pose from the
    // record.
    c.inputs = in;
    c.scale = scale;
    c.relPos = relPos;
    c.relRot = relRot;
    buildFixtures(c);
}

void PhysicsSystem::buildFixtures(ColliderRec& c) {
    const Collider2D& col = *c.collider;
    ColliderShapes shapes = col.shapes(c.scale);
    b2Body* body = c.owner->body;
    float angle = c.relRot * kDegToRad;
    b2FixtureDef def;
    def.friction = std::max(0.0f, col.friction);
    def.isSensor = col.isTrigger;
    // Density 1 makes each fixture's mass equal its area; applyMass() later scales the sum to the
    // game's mass.
    def.density = col.isTrigger ? 0 : 1;  // zones weigh nothing and leave the centre of mass be
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    for (int k = 0; k < shapes.count; ++k) {
        const ColliderShape& s = shapes.items[static_cast<std::size_t>(k)];
        Vec2 centre = c.relPos + rotate(s.centre, angle);
        b2PolygonShape poly;
        b2CircleShape circle;
        if (s.kind == ColliderShape::Kind::Box) {
            poly.SetAsBox(shrunk(s.half.x), shrunk(s.half.y), {centre.x, centre.y}, angle);
            def.shape = &poly;
        } else {
            circle.m_p.Set(centre.x, centre.y);
            circle.m_radius = s.radius;
            def.shape = &circle;
        }
        // CreateFixture copies the shape, so the local poly and circle may go out of scope.
        c.fixtures[static_cast<std::size_t>(k)] = body->CreateFixture(&def);
    }
    // Set even when the outline gave no shapes, so a collider of degenerate size counts as up to
    // date and is not rebuilt at each step.
    c.on = body;
    c.owner->massDirty = true;
}

// Needs c.on set and its body still alive: both the fixtures and the owning record are reached
// through it.
void PhysicsSystem::destroyFixtures(ColliderRec& c) {
    for (b2Fixture*& f : c.fixtures) {
        if (f) c.on->DestroyFixture(f);
        f = nullptr;
    }
    reinterpret_cast<ObjectRec*>(c.on->GetUserData().pointer)->massDirty = true;
    c.on = nullptr;
}

void PhysicsSystem::applyMass(ObjectRec& r) {
    r.massDirty = false;
    if (!r.rb || r.body->GetType() != b2_dynamicBody) return;
    // The game sets the mass; the colliders only give its spread (centre and inertia).
    float mass = r.rb->mass > 0 ? r.rb->mass : 1;
    // Goes back to the mass given by the densities, as the body may still hold the result of an
    // earlier call.
    r.body->ResetMassData();
    b2MassData md;
    r.body->GetMassData(&md);
    // Box2D gives and takes inertia about the body's origin. It is moved to the centre of mass,
    // scaled, and moved back: mass 2, inertia 10, c2 1 and a wanted mass of 6 give (10 - 2) * 3 +
    // 6 = 30. With only zones or no colliders there is no mass to scale, so inertia is 0 and
    // torque does not turn the body.
    float c2 = b2Dot(md.center, md.center);
    if (md.mass > 0)
        md.I = (md.I - md.mass * c2) * (mass / md.mass) + mass * c2;
    else
        md.I = 0;
    md.mass = mass;
    r.body->SetMassData(&md);
}

void PhysicsSystem::writeBack() {
    for (auto& rp : records_) {
        ObjectRec& r = *rp;
        if (!r.body || r.body->GetType() == b2_staticBody) continue;
        GameObject& o = *r.obj.get();
        b2Vec2 bp = r.body->GetPosition();
        Vec2 p{bp.x, bp.y};
        float angle = r.body->GetAngle();
        bool changed = false;
        // Compared exactly with the pose last remembered, so a body at rest writes nothing and
        // leaves the transform epoch alone.
        if (p != r.bodyPos) {
            o.setPosition(p);
            changed = true;
        }
        if (angle != r.bodyAngle) {
            // World minus local rotation is what the ancestors add. With world 50 and local 20
            // they add 30, so a body at 90 degrees gets local rotation 60.
            float parentRotation = o.rotation() - o.localRotation();
            o.setLocalRotation(angle / kDegToRad - parentRotation);
            changed = true;
        }
        if (changed) {
            remember(r, o);
            // Children with bodies of their own follow: look at every pose next step.
            if (o.childCount() > 0) forceScan_ = true;
        }
        // Drawn between its last two steps (World::drawnPosition).
        if (r.rb) world_.steppedTo(o, p);
    }
    // Read after the writes above, so that they do not count as outside moves next step.
    epochSeen_ = world_.transformEpoch();
}

// Gathers all touches before dispatching, because handlers may remove bodies and so change the
// contact list being walked.
void PhysicsSystem::reportTouching() {
    tracker_.begin();
    auto hear = [this](const Ref& self, const Ref& other, PairKind kind) {
        if (!self.sameId(other)) tracker_.add(self, other, kind);
    };
    // A zone names the other collider's object, a contact the other body's (as common engines).
    auto side = [&](const ColliderRec& me, const ColliderRec& them, PairKind kind) {
        const Ref& other = kind == PairKind::Zone ? them.self->obj : them.owner->obj;
        hear(me.self->obj, other, kind);
        // The object with the body hears as well as the child carrying the collider: if a child's
        // collider hits a wall, child and body owner each get a report.
        if (me.owner != me.self) hear(me.owner->obj, other, kind);
    };
    for (b2Contact* contact = b2_->GetContactList(); contact; contact = contact->GetNext()) {
        // Box2D also lists pairs whose bounding boxes overlap while the shapes are still apart.
        if (!contact->IsTouching()) continue;
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        auto* a = reinterpret_cast<const ColliderRec*>(fa->GetUserData().pointer);
        auto* b = reinterpret_cast<const ColliderRec*>(fb->GetUserData().pointer);
        PairKind kind = fa->IsSensor() || fb->IsSensor() ? PairKind::Zone : PairKind::Contact;
        side(*a, *b, kind);
        side(*b, *a, kind);
    }
    tracker_.dispatch(world_);
}

// Meant for after the scene's objects are gone: it drops the records and queued references that no
// longer resolve, while those of kept objects stay.
void PhysicsSystem::sceneUnloaded() {
    tracker_.dropRemoved();
    for (std::size_t i = 0; i < records_.size();) {
        if (records_[i]->obj.get())
            ++i;
        else
            dropRecord(i);
    }
    std::erase_if(pending_, [](const Ref& r) { return !r.alive(); });
    forceScan_ = true;
}

}  // namespace eng
