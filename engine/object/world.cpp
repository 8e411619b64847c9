#include "engine/object/world.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/base/log.hpp"

namespace eng {

namespace {
// The high bits of every generation name its world, so a handle finds its own world here; one
// kept past its world's end (a static in a test) finds none. A table, not a "current" world.
constexpr unsigned kWorldShift = 20;
constexpr std::size_t kWorlds = std::size_t{1} << (32 - kWorldShift);
std::array<World*, kWorlds> g_worlds{};
std::size_t g_nextWorld = 1;  // 0 is never used, so no generation is 0
}  // namespace

GameObject* Ref::get() const {
    if (index_ == 0) return nullptr;
    World* w = g_worlds[generation_ >> kWorldShift];
    return w ? w->resolve(index_, generation_) : nullptr;
}

GameObject* Ref::operator->() const {
    GameObject* o = get();
    if (!o) throw MissingObject("missing object");
    return o;
}

World::World() {
    // Each world numbers its generations from its own base: the first free entry of the table
    // after the last one handed out.
    for (std::size_t tried = 0; tried < kWorlds; ++tried) {
        std::size_t id = g_nextWorld;
        g_nextWorld = g_nextWorld + 1 == kWorlds ? 1 : g_nextWorld + 1;
        if (!g_worlds[id]) {
            g_worlds[id] = this;
            generationBase_ = static_cast<std::uint32_t>(id << kWorldShift);
            break;
        }
    }
    if (generationBase_ == 0) throw std::length_error("too many worlds at once");
    slots_.emplace_back();  // slot 0 is none
    tags_.push_back("Untagged");
    tagIds_["Untagged"] = 0;
}

World::~World() {
    scheduler_.clear();
    // Tear down without running handlers: the program or test is ending.
    for (auto& s : slots_) s.obj.reset();
    graveyard_.clear();
    g_worlds[generationBase_ >> kWorldShift] = nullptr;
}

Ref World::allocate(std::string name, Realm realm) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        slots_.back().generation = generationBase_;
    }
    Slot& s = slots_[index];
    Ref r{index, s.generation};
    s.obj.reset(new GameObject(this, r, std::move(name), realm));
    ++live_;
    return r;
}

Ref World::create(std::string name, Realm realm, Ref parent) {
    Ref r = allocate(std::move(name), realm);
    GameObject* p = parent.get();
    if (p) r.get()->realm_ = p->realm_;
    attach(*r.get(), p ? parent : Ref{});
    return r;
}

void World::attach(GameObject& o, Ref parent, std::size_t at) {
    orderDirty_ = true;
    o.parent_ = parent;
    std::vector<Ref>& list = parent.get() ? parent.get()->children_ : rootList(o.realm_);
    if (at >= list.size())
        list.push_back(o.self_);
    else
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), o.self_);
}

void World::detach(GameObject& o) {
    orderDirty_ = true;
    std::vector<Ref>& list = o.parent_.get() ? o.parent_.get()->children_ : rootList(o.realm_);
    auto it =
        std::find_if(list.begin(), list.end(), [&](const Ref& r) { return r.sameId(o.self_); });
    if (it != list.end()) list.erase(it);
    o.parent_ = {};
}

int World::internTag(std::string_view tag) {
    auto it = tagIds_.find(std::string(tag));
    if (it != tagIds_.end()) return it->second;
    int id = static_cast<int>(tags_.size());
    tags_.emplace_back(tag);
    tagIds_.emplace(std::string(tag), id);
    return id;
}

int World::lookupTag(std::string_view tag) const {
    auto it = tagIds_.find(std::string(tag));
    return it == tagIds_.end() ? -1 : it->second;
}

namespace {
// Resolves through the object's own world, not the current one: lookups are hot.
template <class F>
bool visitTree(const GameObject& o, F& fn) {
    if (!o.activeSelf()) return true;
    if (!fn(const_cast<GameObject&>(o))) return false;
    const World& w = o.world();
    for (const Ref& c : o.children())
        if (const GameObject* co = w.resolve(c))
            if (!visitTree(*co, fn)) return false;
    return true;
}
}  // namespace

const std::vector<World::OrderEntry>& World::order() const {
    if (!orderDirty_) return order_;
    order_.clear();
    auto add = [&](auto& self, GameObject* o) -> void {
        std::size_t at = order_.size();
        order_.push_back({o, 0});
        for (const Ref& c : o->children_)
            if (GameObject* co = resolve(c)) self(self, co);
        order_[at].end = static_cast<std::uint32_t>(order_.size());
    };
    for (const Ref& r : roots(Realm::Scene))
        if (GameObject* o = resolve(r)) add(add, o);
    keptStart_ = order_.size();
    for (const Ref& r : roots(Realm::Kept))
        if (GameObject* o = resolve(r)) add(add, o);
    orderDirty_ = false;
    return order_;
}

namespace {
// Active objects of order[from, to) in order, skipping inactive subtrees, until `fn` says stop.
template <class Entry, class F>
bool scanActive(const std::vector<Entry>& order, std::size_t from, std::size_t to, F&& fn) {
    for (std::size_t i = from; i < to;) {
        GameObject& o = *order[i].obj;
        if (!o.activeSelf()) {
            i = order[i].end;
            continue;
        }
        if (!fn(o)) return false;
        ++i;
    }
    return true;
}
}  // namespace

// Lookups try the kept objects first: a kept singleton wins over the duplicate that came with a
// reloaded scene and is about to remove itself (the level music must not restart for a frame).
constexpr Realm kLookupOrder[] = {Realm::Kept, Realm::Scene};

void World::visitActive(const std::function<bool(GameObject&)>& fn) const {
    for (Realm realm : kLookupOrder)
        for (const Ref& r : roots(realm))
            if (const GameObject* o = resolve(r))
                if (!visitTree(*o, fn)) return;
}

// Calls `fn` on active objects in lookup order (the kept ones, then the scene) until it stops.
template <class Entry, class F>
static void lookupWalk(const std::vector<Entry>& order, std::size_t keptStart, F&& fn) {
    static_assert(kLookupOrder[0] == Realm::Kept && kLookupOrder[1] == Realm::Scene);
    if (scanActive(order, keptStart, order.size(), fn)) scanActive(order, 0, keptStart, fn);
}

Ref World::findByName(std::string_view name) const {
    Ref found;
    const auto& o = order();
    lookupWalk(o, keptStart_, [&](GameObject& g) {
        if (g.name() != name) return true;
        found = g.ref();
        return false;
    });
    return found;
}

Ref World::findByTag(std::string_view tag) const {
    int id = lookupTag(tag);
    if (id < 0) return {};
    Ref found;
    const auto& o = order();
    lookupWalk(o, keptStart_, [&](GameObject& g) {
        if (g.tagId() != id) return true;
        found = g.ref();
        return false;
    });
    return found;
}

void World::findAllByTag(std::string_view tag, std::vector<Ref>& out) const {
    out.clear();
    int id = lookupTag(tag);
    if (id < 0) return;
    const auto& o = order();
    lookupWalk(o, keptStart_, [&](GameObject& g) {
        if (g.tagId() == id) out.push_back(g.ref());
        return true;
    });
}

void World::logHandlerError(Behaviour& b, const char* handler, const char* what) {
    std::string on = b.object().alive() ? b.gameObject().name() : std::string("a removed object");
    logError(std::string(b.className()) + "." + handler + " on " + on + ": " + what);
}

void World::awaken(Ref root) {
    GameObject* o = root.get();
    if (!o || o->isTemplate() || !o->activeInHierarchy()) return;
    // Creation handlers may add objects, so walk a snapshot of this subtree.
    std::vector<Ref> order;
    auto collect = [&](GameObject& g) {
        order.push_back(g.ref());
        return true;
    };
    visitTree(*o, collect);
    for (const Ref& r : order) {
        GameObject* g = r.get();
        if (!g || !g->activeInHierarchy()) continue;
        for (std::size_t i = 0; i < g->behaviourCount(); ++i) {
            Behaviour* b = g->behaviour(i);
            if (b->created_) continue;
            b->created_ = true;
            invoke(*b, "onCreate", [&] { b->onCreate(); });
            HandleBase h;
            h.set(b);
            pendingStart_.push_back(h);
            if (!r.alive()) break;
        }
    }
}

void World::runPendingStarts() {
    // A start may create objects that need their own start: go on until a pass starts nothing.
    while (!pendingStart_.empty()) {
        std::vector<HandleBase> batch;
        batch.swap(pendingStart_);
        std::vector<HandleBase> later;
        bool startedAny = false;
        for (auto& h : batch) {
            Behaviour* b = h.raw();
            if (!b || b->started_) continue;
            if (!b->isActiveAndEnabled()) {
                later.push_back(h);  // starts once it is active and enabled again
                continue;
            }
            b->started_ = true;
            startedAny = true;
            invoke(*b, "onStart", [&] { b->onStart(); });
        }
        pendingStart_.insert(pendingStart_.end(), later.begin(), later.end());
        if (!startedAny) return;
    }
}

void World::collectBehaviours(std::vector<Behaviour*>& out) const {
    out.clear();
    const auto& o = order();
    scanActive(o, 0, o.size(), [&](GameObject& g) {
        for (auto& b : g.behaviours())
            if (b->enabled_ && b->started_) out.push_back(b.get());
        return true;
    });
}

Ref World::cloneRec(GameObject& src, Realm realm, Ref parent,
                    std::vector<std::pair<Ref, Ref>>& map) {
    Ref r = allocate(src.name_, realm);
    GameObject& c = *r.get();
    c.tag_ = src.tag_;
    c.active_ = src.active_;
    c.localPos_ = src.localPos_;
    c.localScale_ = src.localScale_;
    c.rotation_ = src.rotation_;
    attach(c, parent);
    map.emplace_back(src.self_, r);
    for (auto& b : src.behaviours_) {
        auto copy = b->clone();
        copy->owner_ = &c;
        c.behaviours_.push_back(std::move(copy));
    }
    std::vector<Ref> kids = src.children_;
    for (const Ref& k : kids)
        if (GameObject* ko = k.get()) cloneRec(*ko, realm, r, map);
    return r;
}

Ref World::cloneSubtree(Ref original, Realm realm, Ref parent) {
    GameObject* src = original.get();
    if (!src) return {};
    std::vector<std::pair<Ref, Ref>> map;
    Ref root = cloneRec(*src, realm, parent, map);
    // References into the copied subtree point to the copies, as in the original.
    auto remap = [&](Ref r) {
        for (auto& [from, to] : map)
            if (from.sameId(r)) return to;
        return r;
    };
    for (auto& [from, to] : map) {
        GameObject* c = to.get();
        for (auto& b : c->behaviours_) b->remapRefs(remap);
    }
    return root;
}

Ref World::instantiate(Ref original, Vec2 position) {
    GameObject* src = original.get();
    if (!src) throw MissingObject("copy of a missing template");
    Ref copy = cloneSubtree(original, Realm::Scene, {});
    GameObject* c = copy.get();
    c->localPos_ = {position.x, position.y, 0};
    c->rotation_ = 0;
    c->touchTransform();
    awaken(copy);
    return copy;
}

Ref World::instantiate(Ref original) {
    GameObject* src = original.get();
    if (!src) throw MissingObject("copy of a missing template");
    Vec3 p = src->position();
    Ref copy = cloneSubtree(original, Realm::Scene, {});
    copy.get()->localPos_ = p;
    copy.get()->touchTransform();
    awaken(copy);
    return copy;
}

void World::destroyTree(GameObject& o) {
    o.removing_ = true;  // a destroy handler that removes this object again must not free it twice
    // Children first so that a parent's destroy handler still sees a consistent object.
    std::vector<Ref> kids = o.children_;
    for (const Ref& k : kids)
        if (GameObject* ko = k.get()) destroyTree(*ko);
    for (auto& b : o.behaviours_)
        if (b->created_) invoke(*b, "onDestroy", [&] { b->onDestroy(); });
    o.dead_ = true;
    orderDirty_ = true;
    scheduler_.endFor(o.self_.index());
    Slot& s = slots_[o.self_.index()];
    // The next generation wraps inside this world's own range (its high bits name the world).
    constexpr std::uint32_t kLow = (std::uint32_t{1} << kWorldShift) - 1;
    s.generation = generationBase_ | ((s.generation + 1) & kLow);
    graveyard_.push_back(
        std::move(s.obj));  // freed at frame end: raw pointers held this frame stay valid
    free_.push_back(o.self_.index());
    --live_;
}

void World::destroyNow(Ref obj) {
    GameObject* o = obj.get();
    if (!o || o->removing_) return;  // removing none (or an object already going) does nothing
    detach(*o);
    destroyTree(*o);
}

void World::destroyAtFrameEnd(Ref obj) {
    if (obj.alive()) endOfFrame_.push_back(obj);
}

void World::destroyAfter(Ref obj, float seconds) {
    if (!obj.alive()) return;
    if (seconds <= 0)
        destroyAtFrameEnd(obj);
    else
        delayed_.push_back({obj, now_ + seconds});
}

void World::keep(Ref obj) {
    GameObject* o = obj.get();
    if (!o || o->isTemplate()) return;
    if (o->parent_.get()) o->setParent({}, true);
    if (o->realm_ == Realm::Kept) return;
    detach(*o);
    std::vector<GameObject*> stack{o};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->realm_ = Realm::Kept;
        for (const Ref& c : g->children_)
            if (GameObject* co = c.get()) stack.push_back(co);
    }
    attach(*o, {});
}

void World::tickDelayed() {
    // Counted from the game time of the call, so a removal asked inside a frame handler waits
    // its whole delay; time scale 0 holds now() and with it every delayed removal.
    auto due = [&](const Delayed& d) { return now_ + kWaitSlack >= d.due; };
    for (auto& d : delayed_)
        if (due(d)) destroyAtFrameEnd(d.obj);
    std::erase_if(delayed_, [&](const Delayed& d) { return due(d) || !d.obj.alive(); });
}

void World::flushEndOfFrame() {
    // Destroy handlers may mark more objects; keep going until the list is empty.
    while (!endOfFrame_.empty()) {
        std::vector<Ref> batch;
        batch.swap(endOfFrame_);
        for (const Ref& r : batch) destroyNow(r);
    }
    graveyard_.clear();
}

void World::unloadScene() {
    std::vector<Ref> roots = rootList(Realm::Scene);
    unloadingScene_ = true;
    for (const Ref& r : roots) destroyNow(r);
    unloadingScene_ = false;
    std::erase_if(delayed_, [](const Delayed& d) { return !d.obj.alive(); });
    std::erase_if(endOfFrame_, [](const Ref& r) { return !r.alive(); });
    graveyard_.clear();
}

World::StepPose& World::stepPose(const GameObject& o) {
    std::uint32_t index = o.ref().index();
    if (index >= stepPoses_.size()) stepPoses_.resize(slots_.size());
    return stepPoses_[index];
}

void World::steppedTo(const GameObject& o, Vec2 at) {
    StepPose& p = stepPose(o);
    p.previous = p.generation == o.ref().generation() ? p.current : at;
    p.current = at;
    p.generation = o.ref().generation();
    p.step = steps_;
}

void World::placedAt(const GameObject& o, Vec2 at) {
    StepPose& p = stepPose(o);
    p.previous = p.current = at;
    p.generation = o.ref().generation();
    p.step = steps_;
}

Vec2 World::drawnPosition(const GameObject& o, float alpha) const {
    Vec2 here = o.position().xy();
    for (const GameObject* g = &o; g; g = g->parent().get()) {
        std::uint32_t index = g->ref().index();
        if (index >= stepPoses_.size() || stepPoses_[index].generation != g->ref().generation())
            continue;
        const StepPose& p = stepPoses_[index];
        Vec2 at = g == &o ? here : g->position().xy();
        if (p.step + 1 < steps_ || !(at == p.current)) return here;
        Vec2 drawn{lerp(p.previous.x, p.current.x, alpha), lerp(p.previous.y, p.current.y, alpha)};
        return here + (drawn - at);
    }
    return here;
}

}  // namespace eng
