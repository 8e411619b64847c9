#include "player/character_pose.hpp"

#include <algorithm>
#include <cmath>

#include "engine/object/world.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"

namespace game {

namespace {
constexpr float kAirSpeed = 0.6f;     // units/s of vertical speed that mean "in the air"
constexpr float kWalkSpeed = 0.1f;    // units/s of horizontal speed that mean "walking"
constexpr double kStride = 0.14;      // seconds per walking picture
constexpr float kLean = 7.0f;         // degrees at full running speed
constexpr float kRunSpeed = 8.0f;     // units/s that count as full speed
constexpr double kSquashTime = 0.16;  // seconds a landing squash lasts
constexpr float kSquash = 0.16f;      // how much flatter the character is at the landing's height
constexpr float kJumpKick = 8.0f;     // units/s of upward speed gained in one frame: a jump
constexpr float kTeleport = 2.5f;     // units moved in one frame: sent back, not walked
constexpr double kAppearTime = 0.25;  // seconds the character takes to appear
}  // namespace

void CharacterPose::reflect(eng::ClassBuilder<CharacterPose>& c) {
    c.field("idle", &CharacterPose::idle)
        .field("walk", &CharacterPose::walk)
        .field("jump", &CharacterPose::jump)
        .field("footY", &CharacterPose::footY);
}

eng::GameObject* CharacterPose::effectChild(const char* name) const {
    // The effects ride inside the body (child 0): the character's own children are its rules'.
    eng::GameObject& me = gameObject();
    eng::GameObject* body = me.childCount() > 0 ? me.child(0).get() : nullptr;
    if (!body) return nullptr;
    for (const eng::Ref& c : body->children())
        if (c.alive() && c->name() == name) return c.get();
    return nullptr;
}

void CharacterPose::play(const char* name, Effect& e, eng::Vec2 grow, float fadeFrom, double now) {
    eng::GameObject* o = effectChild(name);
    eng::Sprite* s = o ? o->get<eng::Sprite>() : nullptr;
    if (!s) return;
    double t = (now - e.start) / e.length;
    if (t < 0 || t >= 1) {
        s->setEnabled(false);
        return;
    }
    float f = static_cast<float>(t);
    s->setEnabled(true);
    o->setPosition(e.at);  // stays where it happened while the character moves on
    s->stretch = {1 + (grow.x - 1) * f, 1 + (grow.y - 1) * f};
    s->colour.a = fadeFrom * (1 - f);
}

void CharacterPose::marker(eng::Vec2 pos) {
    eng::GameObject* o = effectChild("Marker");
    eng::Sprite* s = o ? o->get<eng::Sprite>() : nullptr;
    if (!s) return;
    const eng::Camera* cam = eng::mainCamera(gameObject().world());
    bool above = false;
    if (cam && cam->orthographicSize > 0) {
        float top = cam->gameObject().position().y + cam->orthographicSize;
        above = pos.y - 0.8f > top;
        if (above) o->setPosition(eng::Vec2{pos.x, top - 0.45f});
    }
    s->setEnabled(above);
}

void CharacterPose::onUpdate() {
    eng::GameObject& me = gameObject();
    const eng::Rigidbody2D* body = me.get<eng::Rigidbody2D>();
    eng::GameObject* look = me.childCount() > 0 ? me.child(0).get() : nullptr;
    eng::Sprite* sprite = look ? look->get<eng::Sprite>() : nullptr;
    if (!body || !sprite) return;
    double now = me.world().now();
    eng::Vec2 v = body->velocity();
    eng::Vec2 pos = me.position().xy();
    eng::Vec2 feet{pos.x, pos.y + footY};

    // Put back at the start (a spike, a fall) or just made: a burst where it was, a ring here.
    eng::Vec2 moved = pos - last_;
    if (!placed_ || std::sqrt(moved.x * moved.x + moved.y * moved.y) > kTeleport) {
        if (placed_) burst_ = {last_, now, 0.4f};
        ring_ = {pos, now, static_cast<float>(kAppearTime) + 0.15f};
        appearedAt_ = now;
    }
    placed_ = true;
    last_ = pos;

    bool air = std::fabs(v.y) > kAirSpeed;
    if (airborne_ && !air && fallSpeed_ < -4) {
        landedAt_ = now;
        dust_ = {feet, now, 0.3f};
    }
    if (v.y - lastVy_ > kJumpKick) dust_ = {feet, now, 0.3f};
    if (air) fallSpeed_ = v.y;
    airborne_ = air;
    lastVy_ = v.y;

    const std::string* pose = &idle;
    if (air)
        pose = &jump;
    else if (std::fabs(v.x) > kWalkSpeed && std::fmod(now, 2 * kStride) < kStride)
        pose = &walk;
    if (!pose->empty()) sprite->image = *pose;

    // Stretch up while rising fast, squash flat for a moment after landing; feet stay put.
    float sx = 1, sy = 1;
    double since = now - landedAt_;
    if (since >= 0 && since < kSquashTime) {
        float f = static_cast<float>(1 - since / kSquashTime);
        sy = 1 - kSquash * f;
        sx = 1 + kSquash * 0.7f * f;
    } else if (v.y > 6) {
        sy = 1.06f;
        sx = 0.95f;
    }
    double appear = (now - appearedAt_) / kAppearTime;
    if (appear >= 0 && appear < 1) {
        float f = static_cast<float>(appear);
        sx *= 0.3f + 0.7f * f;
        sy *= 0.3f + 0.7f * f;
    }
    sprite->stretch = {sx, sy};
    sprite->pivot = {0, footY};
    // Lean the way it runs; the picture is mirrored with the character, so the tilt is too.
    float facing = me.lossyScale().x < 0 ? -1.0f : 1.0f;
    float run = std::clamp(v.x / kRunSpeed, -1.0f, 1.0f);
    sprite->tilt = air ? 0 : -kLean * run * facing;

    play("Dust", dust_, {1.6f, 1.3f}, 0.9f, now);
    play("Burst", burst_, {1.8f, 1.8f}, 1.0f, now);
    play("Appear", ring_, {0.4f, 0.4f}, 1.0f, now);
    marker(pos);
}

}  // namespace game
