// What the player's comfort settings change in a level: the on-screen controls' look and the
// reduced-flashing variants of the flash and the lasers.
#include "menu/comfort.hpp"

#include <algorithm>

#include "common/engine_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/ui_system.hpp"
#include "menu/player_settings.hpp"

namespace game {

namespace {

bool touched(const GameBehaviour& b) {
    eng::UiSystem* ui = b.engine().system<eng::UiSystem>();
    return ui && ui->touched();
}

bool reducedFlashing(const GameBehaviour& b) {
    return readSettings(b.prefs()).reducedFlashing;
}

float toward(const GameBehaviour& b, float v, float goal, float seconds) {
    if (seconds <= 0) return goal;
    float d = b.clock().deltaTime() / seconds;
    return v < goal ? std::min(goal, v + d) : std::max(goal, v - d);
}

}  // namespace

void ControlLook::onStart() {
    // The keys may have been changed in the menu (or by a script) since the last level.
    input().bindings() = readBindings(prefs());
    PlayerSettings s = readSettings(prefs());
    float k = static_cast<float>(s.controlSize) / 100.0f;
    std::vector<eng::GameObject*> todo;
    for (const std::string& name : controls) {
        eng::GameObject* o = find(name).get();
        if (!o) continue;
        if (s.controlShow == ControlShow::Never) {
            o->setActive(false);
            continue;
        }
        // Growing from its corner anchor with its offset scaled too keeps every gap in
        // proportion: the controls stay as far apart, relative to their size, as laid out.
        eng::Vec3 p = o->localPosition(), sc = o->localScale();
        o->setLocalPosition({p.x * k, p.y * k, p.z});
        o->setLocalScale({sc.x * k, sc.y * k, sc.z});
        todo.push_back(o);
    }
    while (!todo.empty()) {
        eng::GameObject* o = todo.back();
        todo.pop_back();
        if (auto* img = o->get<eng::Image>())
            tints_.push_back({eng::Handle<eng::Image>(img), img->colour.a});
        for (std::size_t i = 0; i < o->childCount(); ++i)
            if (eng::GameObject* c = o->child(i).get()) todo.push_back(c);
    }
    opacity_ = static_cast<float>(s.controlOpacity) / 100.0f;
    waitForTouch_ = s.controlShow == ControlShow::AfterTouch && !touched(*this);
    shown_ = s.controlShow != ControlShow::Never && !waitForTouch_;
    // Hidden until a touch, but still there to be touched: the first touch already works.
    setAlpha(waitForTouch_ ? 0 : opacity_);
}

void ControlLook::onUpdate() {
    if (!waitForTouch_ || !touched(*this)) return;
    waitForTouch_ = false;
    shown_ = true;
    setAlpha(opacity_);
}

void ControlLook::setAlpha(float factor) {
    for (Tint& t : tints_)
        if (eng::Image* img = t.image.get()) img->colour.a = t.alpha * factor;
}

void SoftFlash::onCreate() {
    soft_ = reducedFlashing(*this);
    if (!soft_) return;
    if (auto* anim = gameObject().get<eng::Animator>()) anim->setEnabled(false);
    if (auto* img = gameObject().get<eng::Image>()) img->colour.a = 0;
}

void SoftFlash::onUpdate() {
    if (!soft_) return;
    if (auto* img = gameObject().get<eng::Image>())
        img->colour.a = toward(*this, img->colour.a, alpha, seconds);
}

void SoftBlink::onCreate() {
    if (gameObject().isTemplate() || !reducedFlashing(*this)) return;
    auto* sprite = gameObject().get<eng::Sprite>();
    eng::Ref glow = engine().resources().load("laserglow");
    if (!sprite || !glow) return;
    eng::Ref ghost = world().instantiate(glow, gameObject().position().xy());
    if (auto* f = ghost->get<FadeFollow>()) f->target = object();
    sprite->setEnabled(false);
}

void FadeFollow::onStart() {
    if (auto* s = gameObject().get<eng::Sprite>()) base_ = s->colour.a;
}

void FadeFollow::onUpdate() {
    eng::GameObject* t = target.get();
    if (!t) {
        world().destroyAtFrameEnd(object());
        return;
    }
    gameObject().setLocalPosition(t->position());
    gameObject().setLocalRotation(t->rotation());
    eng::Vec2 s = t->lossyScale();
    gameObject().setLocalScale({s.x, s.y, 1});
    bool on = t->activeInHierarchy();
    // What it stands in for may kill from its first frame (a laser): it is seen from that frame
    // on, at half strength at once, and only the rest fades in.
    if (on) level_ = std::max(level_, seenAtOnce);
    level_ = toward(*this, level_, on ? 1.0f : 0.0f, on ? fadeIn : fadeOut);
    if (auto* sp = gameObject().get<eng::Sprite>()) sp->colour.a = base_ * level_;
}

}  // namespace game
