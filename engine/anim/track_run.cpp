/*
 * Connects parsed tracks to live objects. resolveTrack walks the child names to the target, keeps
 * handles to it and records the starting numbers; applyTrack then blends from those numbers to the
 * targets and writes the result back. Numbers pass through a four-float array, whatever type the
 * property has. Both functions must be given the same TrackSpec for a TrackRun, since the handles
 * and starting values only make sense for that track.
 */
#include "engine/anim/track_run.hpp"

#include "engine/reflect/reflect.hpp"

namespace eng {

namespace {

// Looks at direct children only and skips references that no longer lead to an object; among
// children sharing a name, the first wins.
GameObject* childByName(GameObject& parent, const std::string& name) {
    for (const Ref& c : parent.children())
        if (GameObject* o = c.get(); o && o->name() == name) return o;
    return nullptr;
}

Behaviour* behaviourOf(GameObject& o, const ClassInfo& cls) {
    for (auto& b : o.behaviours()) {
        const ClassInfo& info = b->classInfo();
        // Accepts a different ClassInfo object as long as the name is equal; applyTrack repeats
        // this test and the two must agree.
        if (&info == &cls || info.name == cls.name) return b.get();
    }
    return nullptr;
}

// Bounds the loop over the mask in applyTrack; Active and Enabled have no numeric components.
int componentCount(const TrackSpec& t) {
    switch (t.kind) {
        case TrackKind::Position:
        case TrackKind::Scale: return 3;
        case TrackKind::Rotation: return 1;
        case TrackKind::Field:
            switch (t.field->type) {
                case FieldType::Vec2: return 2;
                case FieldType::Vec3: return 3;
                case FieldType::Colour: return 4;
                default: return 1;
            }
        default: return 0;
    }
}

// Fills as many floats as the property has and leaves the rest of `v` alone. `b` must not be null
// for Field tracks, and is unused for the transform kinds.
void readNumbers(const TrackSpec& t, GameObject& o, Behaviour* b, float* v) {
    switch (t.kind) {
        case TrackKind::Position:
        case TrackKind::Scale: {
            Vec3 p = t.kind == TrackKind::Position ? o.localPosition() : o.localScale();
            v[0] = p.x, v[1] = p.y, v[2] = p.z;
            return;
        }
        case TrackKind::Rotation: v[0] = o.localRotation(); return;
        default: break;
    }
    const void* at = t.field->addr(b);
    switch (t.field->type) {
        case FieldType::Float: v[0] = *static_cast<const float*>(at); return;
        case FieldType::Vec2: {
            auto p = *static_cast<const Vec2*>(at);
            v[0] = p.x, v[1] = p.y;
            return;
        }
        case FieldType::Vec3: {
            auto p = *static_cast<const Vec3*>(at);
            v[0] = p.x, v[1] = p.y, v[2] = p.z;
            return;
        }
        case FieldType::Colour: {
            auto c = *static_cast<const Colour*>(at);
            v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
            return;
        }
        default: return;
    }
}

// Writes every component of the property, so `v` must already hold the current values of those the
// track does not drive.
void writeNumbers(const TrackSpec& t, GameObject& o, Behaviour* b, const float* v) {
    switch (t.kind) {
        case TrackKind::Position: o.setLocalPosition({v[0], v[1], v[2]}); return;
        case TrackKind::Scale: o.setLocalScale({v[0], v[1], v[2]}); return;
        case TrackKind::Rotation: o.setLocalRotation(v[0]); return;
        default: break;
    }
    void* at = t.field->addr(b);
    switch (t.field->type) {
        case FieldType::Float: *static_cast<float*>(at) = v[0]; return;
        case FieldType::Vec2: *static_cast<Vec2*>(at) = {v[0], v[1]}; return;
        case FieldType::Vec3: *static_cast<Vec3*>(at) = {v[0], v[1], v[2]}; return;
        case FieldType::Colour: *static_cast<Colour*>(at) = {v[0], v[1], v[2], v[3]}; return;
        default: return;
    }
}

void writeBool(const TrackSpec& t, GameObject& o, Behaviour* b) {
    switch (t.kind) {
        case TrackKind::Active:
            // setActive is called only on a real change.
            if (o.activeSelf() != t.boolTo) o.setActive(t.boolTo);
            return;
        case TrackKind::Enabled: b->setEnabled(t.boolTo); return;
        default: *static_cast<bool*>(t.field->addr(b)) = t.boolTo; return;
    }
}

bool needsBehaviour(const TrackSpec& t) {
    return t.kind == TrackKind::Enabled || t.kind == TrackKind::Field;
}

}  // namespace

// An empty path targets the owner itself. On failure `run` is left untouched, so the caller can
// try again later.
bool resolveTrack(const TrackSpec& t, GameObject& owner, TrackRun& run) {
    GameObject* o = &owner;
    for (const std::string& name : t.path)
        if (!(o = childByName(*o, name))) return false;
    Behaviour* b = nullptr;
    if (needsBehaviour(t) && !(b = behaviourOf(*o, *t.cls))) return false;
    run.target = o->ref();
    run.behaviour.set(b);
    // The start is whatever the property holds at this moment, so resolving again midway restarts
    // the blend from the current value.
    if (!t.isBool) readNumbers(t, *o, b, run.from);
    run.resolved = true;
    return true;
}

void applyTrack(const TrackSpec& t, TrackRun& run, float eased, bool ended) {
    GameObject* o = run.target.get();
    Behaviour* b = needsBehaviour(t) ? run.behaviour.raw() : nullptr;
    // The class is checked again before any field address is computed, because the field belongs
    // to t.cls and would be meaningless on another class.
    if (b && &b->classInfo() != t.cls && b->classInfo().name != t.cls->name) b = nullptr;
    if (!o || (needsBehaviour(t) && !b)) {
        // Nothing is written and `done` keeps its value; clearing `resolved` marks the track as
        // needing resolveTrack again.
        run.resolved = false;
        return;
    }
    if (t.isBool) {
        // A track with atStart is written on the first call; the others wait until the state has
        // ended.
        if (t.atStart || ended) {
            writeBool(t, *o, b);
            run.done = true;
        }
        return;
    }
    float v[4] = {0, 0, 0, 0};
    // Current values are read first so that undriven components survive the write: with mask 1,
    // from 2 to 10 at 0.25, x becomes 4 while y and z go back as read.
    readNumbers(t, *o, b, v);
    for (int i = 0; i < componentCount(t); ++i)
        if (t.mask & (1u << i)) v[i] = eased >= 1 ? t.to[i] : lerp(run.from[i], t.to[i], eased);
    writeNumbers(t, *o, b, v);
    run.done = ended;
}

}  // namespace eng
