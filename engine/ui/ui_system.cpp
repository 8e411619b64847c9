#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"

namespace eng {
namespace {

Control* controlOf(const HandleBase& h) {
    return dynamic_cast<Control*>(h.raw());
}

bool hasEnabledControl(const GameObject& o) {
    for (auto& b : o.behaviours())
        if (auto* c = dynamic_cast<Control*>(b.get()); c && c->enabled()) return true;
    return false;
}

// The nearest object, from `o` up, that carries an enabled control: the control a picture or
// label belongs to. Stops at the canvas root.
const GameObject* owningControlObject(const GameObject& o) {
    for (const GameObject* at = &o; at; at = at->parent().get())
        if (hasEnabledControl(*at)) return at;
    return nullptr;
}

bool blocksAsPanel(const GameObject& o) {
    const Image* img = o.get<Image>();
    return img && img->enabled() && img->blocksPointer;
}

}  // namespace

std::string Hit::describe() const {
    if (offScreen) return "off-screen";
    if (!object) return "nothing";
    if (control) return object->name();
    if (hasEnabledControl(*object)) return object->name() + " (takes no touches)";
    return object->name() + " (a panel that blocks pointers)";
}

UiSystem::UiSystem(Engine& engine)
    : engine_(engine), mapping_(CanvasMapping::forWindow(1280, 720)) {
    engine_.addSystem(this);
}

UiSystem::~UiSystem() {
    engine_.removeSystem(this);
}

// Pointers are inputs like keys: a recording sees them through the input layer's tap.
static InputEvent pointerEvent(InputEvent::Kind kind, int id, Vec2 p = {}) {
    InputEvent e;
    e.kind = kind;
    e.code = id;
    e.x = p.x;
    e.y = p.y;
    return e;
}

void UiSystem::setWindowSize(int w, int h) {
    if (w != mapping_.windowW || h != mapping_.windowH)
        engine_.input().report(
            pointerEvent(InputEvent::Kind::WindowSize, w, {0, static_cast<float>(h)}));
    mapping_ = CanvasMapping::forWindow(w, h);
}

void UiSystem::pointerDown(int id, Vec2 p) {
    touched_ = touched_ || id != kMousePointer;
    engine_.input().report(pointerEvent(InputEvent::Kind::PointerDown, id, p));
    queue_.push_back({Kind::Down, id, p});
}
void UiSystem::pointerMove(int id, Vec2 p) {
    engine_.input().report(pointerEvent(InputEvent::Kind::PointerMove, id, p));
    queue_.push_back({Kind::Move, id, p});
}
void UiSystem::pointerUp(int id, Vec2 p) {
    engine_.input().report(pointerEvent(InputEvent::Kind::PointerUp, id, p));
    queue_.push_back({Kind::Up, id, p});
}
void UiSystem::pointerCancel(int id) {
    engine_.input().report(pointerEvent(InputEvent::Kind::PointerCancel, id));
    queue_.push_back({Kind::Cancel, id, {}});
}

bool UiSystem::pressObject(Ref control, int pointerId) {
    GameObject* o = control.get();
    if (!o) return false;
    Vec2 at = screenRect(*o, mapping_).centre();
    Hit hit = hitAt(at);
    if (!hit.control || &hit.control->gameObject() != o) return false;
    pointerDown(pointerId, at);
    return true;
}

void UiSystem::releasePointer(int pointerId) {
    auto it = pointers_.find(pointerId);
    Vec2 at{-1, -1};
    if (it != pointers_.end()) at = it->second.pos;
    // A down still queued for this pointer: it comes up where it went down.
    for (const Event& e : queue_)
        if (e.id == pointerId && (e.kind == Kind::Down || e.kind == Kind::Move)) at = e.pos;
    pointerUp(pointerId, at);
}

Control* UiSystem::controlOn(const GameObject& o) const {
    for (auto& b : o.behaviours())
        if (auto* c = dynamic_cast<Control*>(b.get()); c && c->acceptsPointer()) return c;
    return nullptr;
}

bool UiSystem::onScreen(Vec2 p) const {
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.y >= 0 &&
           p.x <= static_cast<float>(mapping_.windowW) &&
           p.y <= static_cast<float>(mapping_.windowH);
}

Hit UiSystem::hitAt(Vec2 p) const {
    Hit hit;
    if (!onScreen(p)) {
        hit.offScreen = true;
        return hit;
    }
    collectUiElements(engine_.world(), mapping_, scratch_);
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
        if (!it->rect.contains(p)) continue;
        const GameObject& o = *it->object;
        if (const GameObject* owner = owningControlObject(o)) {
            hit.object = const_cast<GameObject*>(owner);
            hit.control = controlOn(*owner);
            return hit;
        }
        if (blocksAsPanel(o)) {
            hit.object = it->object;
            return hit;
        }
    }
    // Nothing drawn here takes or blocks the point: a control's reach past its art may.
    float best = 0;
    for (const UiElement& e : scratch_) {
        Control* c = controlOn(*e.object);
        if (!c || !(c->hitScale > 1)) continue;
        float s = std::min(c->hitScale, Control::kMaxHitScale);
        Vec2 centre = e.rect.centre();
        Rect reach{centre.x - e.rect.w * s * 0.5f, centre.y - e.rect.h * s * 0.5f, e.rect.w * s,
                   e.rect.h * s};
        if (!reach.contains(p)) continue;
        float d = (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y);
        if (hit.control && d >= best) continue;
        hit.control = c;
        hit.object = e.object;
        best = d;
    }
    return hit;
}

Control* UiSystem::held(int pointerId) const {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || it->second.controls.empty()) return nullptr;
    return controlOf(it->second.controls.front());
}

void UiSystem::collectElements(std::vector<UiElement>& out) const {
    collectUiElements(engine_.world(), mapping_, out);
}

void UiSystem::grab(int id, Control* c, Vec2 pos) {
    Pointer& p = pointers_[id];
    p.pos = pos;
    p.controls.clear();
    if (!c) return;
    for (auto& b : c->gameObject().behaviours()) {
        auto* each = dynamic_cast<Control*>(b.get());
        if (!each || !each->acceptsPointer()) continue;
        HandleBase h;
        h.set(each);
        p.controls.push_back(h);
        each->pointerDown();
        if (auto* axis = dynamic_cast<AxisTouchButton*>(each)) {
            Handle<AxisTouchButton> ah(axis);
            if (std::find(driven_.begin(), driven_.end(), ah) == driven_.end())
                driven_.push_back(ah);
        }
    }
}

void UiSystem::letGo(int id, bool tap) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    std::vector<HandleBase> held = std::move(it->second.controls);
    pointers_.erase(it);
    for (const HandleBase& h : held)
        if (Control* c = controlOf(h)) c->pointerUp(tap && c->acceptsPointer());
}

void UiSystem::move(int id, Vec2 pos) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    if (!onScreen(pos)) {
        letGo(id, false);  // left the window: nothing stays held
        return;
    }
    it->second.pos = pos;
    Control* from = held(id);
    if (!from || !from->slides()) return;
    Control* to = hitTest(pos);
    if (!to || !to->slides() || &to->gameObject() == &from->gameObject()) return;
    // As if the finger had lifted from one and gone down on the other.
    letGo(id, true);
    grab(id, to, pos);
}

void UiSystem::handle(const Event& e) {
    switch (e.kind) {
        case Kind::Down:
            if (!onScreen(e.pos)) break;
            letGo(e.id, false);
            if (pointers_.size() >= kMaxPointers) break;
            grab(e.id, hitTest(e.pos), e.pos);
            break;
        case Kind::Move: move(e.id, e.pos); break;
        case Kind::Up: {
            Control* c = held(e.id);
            letGo(e.id, c && onScreen(e.pos) && hitTest(e.pos) == c);
            break;
        }
        case Kind::Cancel: letGo(e.id, false); break;
    }
}

void UiSystem::dropHolds(bool all) {
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        auto& controls = it->second.controls;
        bool wasHolding = !controls.empty();
        std::erase_if(controls, [&](const HandleBase& h) {
            Control* c = controlOf(h);
            if (c && !all && c->acceptsPointer()) return false;
            if (!c) return true;
            c->pointerUp(false);
            // A dropped hold stops feeding at once instead of easing back.
            if (auto* axis = dynamic_cast<AxisTouchButton*>(c); axis && !axis->pressed())
                axis->reset();
            return true;
        });
        if (wasHolding && controls.empty())
            it = pointers_.erase(it);
        else
            ++it;
    }
}

void UiSystem::drive(float dt) {
    std::erase_if(driven_, [dt](const Handle<AxisTouchButton>& h) {
        AxisTouchButton* b = h.get();
        if (!b) return true;
        if (!b->isActiveAndEnabled()) {
            b->reset();
            return true;
        }
        return !b->step(dt);
    });
}

// Buttons of navigable canvases that a pointer at their centre would reach: covered ones (under
// a dialog) and ones off the window are out of reach for the keys too. While a dialog (a panel
// with an image of its own) is up, only its buttons are.
void UiSystem::focusables(std::vector<std::pair<Control*, Rect>>& out) const {
    out.clear();
    collectUiElements(engine_.world(), mapping_, scratch_);
    std::vector<UiElement> elements = scratch_;
    const Rect window{0, 0, static_cast<float>(mapping_.windowW),
                      static_cast<float>(mapping_.windowH)};
    auto dialogOf = [](const GameObject& o) -> const GameObject* {
        for (GameObject* p = o.parent().get(); p; p = p->parent().get())
            if (blocksAsPanel(*p)) return p;
        return nullptr;
    };
    std::vector<std::pair<const GameObject*, std::pair<Control*, Rect>>> found;
    for (const UiElement& e : elements) {
        if (!e.canvas || !e.canvas->navigable || !e.object->get<Button>()) continue;
        Control* c = controlOn(*e.object);
        if (c && window.contains(e.rect.centre()) && hitAt(e.rect.centre()).control == c)
            found.push_back({dialogOf(*e.object), {c, e.rect}});
    }
    // The dialog drawn last is the one in front.
    const GameObject* front = nullptr;
    for (const UiElement& e : elements)
        for (auto& f : found)
            if (f.first == e.object) front = f.first;
    for (auto& f : found)
        if (f.first == front) out.push_back(f.second);
}

Control* UiSystem::focused() const {
    auto* c = controlOf(focus_);
    return c && c->acceptsPointer() ? c : nullptr;
}

void UiSystem::navigate(Nav n) {
    std::vector<std::pair<Control*, Rect>> all;
    focusables(all);
    if (all.empty()) return;
    Control* cur = focused();
    auto at = std::find_if(all.begin(), all.end(), [&](auto& p) { return p.first == cur; });
    auto focus = [&](Control* c) {
        if (cur) history_.push_back(focus_);
        if (history_.size() > 16) history_.erase(history_.begin());
        focus_.set(c);
    };
    if (at == all.end()) {
        // The focus left with a dialog (or was never shown): back to the newest earlier one
        // still in reach, else the first button as laid out. This move only shows it.
        Control* back = nullptr;
        for (auto it = history_.rbegin(); it != history_.rend() && !back; ++it)
            for (auto& p : all)
                if (p.first == controlOf(*it)) back = p.first;
        if (cur) history_.push_back(focus_);
        focus_.set(back ? back : all.front().first);
        return;
    }
    switch (n) {
        case Nav::Confirm: {
            // As a tap on it: down and up on the control, the same frame's handlers.
            grab(kFocusPointer, cur, at->second.centre());
            letGo(kFocusPointer, true);
            return;
        }
        case Nav::Next: focus((at + 1 == all.end() ? all.begin() : at + 1)->first); return;
        default: break;
    }
    // The nearest button in that direction, favouring ones straight ahead.
    Vec2 from = at->second.centre();
    Vec2 dir = n == Nav::Up     ? Vec2{0, -1}
               : n == Nav::Down ? Vec2{0, 1}
               : n == Nav::Left ? Vec2{-1, 0}
                                : Vec2{1, 0};
    Control* best = nullptr;
    float bestScore = 0;
    for (auto& [c, r] : all) {
        if (c == cur) continue;
        Vec2 d = r.centre() - from;
        float ahead = d.x * dir.x + d.y * dir.y;
        float aside = std::fabs(d.x * dir.y - d.y * dir.x);
        if (ahead <= 1) continue;
        float score = ahead + 2 * aside;
        if (!best || score < bestScore) best = c, bestScore = score;
    }
    if (best) focus(best);
}

void UiSystem::beginFrame(float unscaledDt) {
    for (Nav n : engine_.input().takeNav()) navigate(n);
    // Handlers run by a click may queue further events; those wait for the next frame.
    std::vector<Event> events;
    events.swap(queue_);
    unsigned unloads = unloads_;
    for (const Event& e : events) {
        if (unloads_ != unloads) break;  // a click loaded a scene: the rest aimed at the old one
        handle(e);
    }
    dropHolds(false);
    drive(unscaledDt);
}

void UiSystem::sceneUnloaded() {
    dropHolds(true);
    for (auto& h : driven_)
        if (AxisTouchButton* b = h.get()) b->reset();
    driven_.clear();
    focus_ = HandleBase{};
    history_.clear();
    ++unloads_;
    // Events aimed at the old scene's objects are stale now.
    queue_.clear();
}

}  // namespace eng
