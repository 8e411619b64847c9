/*
 * Turns the raw touching pairs of one step into start, stay and end calls by comparing them with
 * the pairs reported before. Each entry is one direction, self hearing of other, so a mutual touch
 * takes two. Both lists are kept sorted by the same order, which lets one merge pass split them
 * into ended, started and kept. Handlers run only after that split, and may come back in through
 * objectRemoved, which edits the live list alone.
 */
#include "engine/physics/contact_tracker.hpp"

#include <algorithm>

#include "engine/object/world.hpp"

namespace eng {

namespace {

// Index in the upper half, generation in the lower: two refs to the same index with different
// generations get different ids.
std::uint64_t idOf(const Ref& r) {
    return (static_cast<std::uint64_t>(r.index()) << 32) | r.generation();
}

using Handler = void (Behaviour::*)(GameObject&);

struct Report {
    const char* name;
    Handler handler;
    bool otherMustBeActive;  // ends go out for objects just deactivated too
};

const Report kContactStay{"onContactStay", &Behaviour::onContactStay, true};
const Report kContactEnd{"onContactEnd", &Behaviour::onContactEnd, false};
const Report kZoneEnter{"onZoneEnter", &Behaviour::onZoneEnter, true};
const Report kZoneStay{"onZoneStay", &Behaviour::onZoneStay, true};
const Report kZoneExit{"onZoneExit", &Behaviour::onZoneExit, false};

// Calls the handler on every behaviour of `self`, re-checking both objects before each call:
// any handler may remove or deactivate either of them.
void report(World& world, const Ref& self, const Ref& other, const Report& r) {
    GameObject* o = self.get();
    for (std::size_t i = 0; o && i < o->behaviourCount(); o = self.get(), ++i) {
        GameObject* p = other.get();
        if (!p || !o->activeInHierarchy()) return;
        if (r.otherMustBeActive && !p->activeInHierarchy()) return;
        Behaviour* b = o->behaviour(i);
        world.invoke(*b, r.name, [&] { (b->*r.handler)(*p); });
    }
}

bool bothActive(const Ref& a, const Ref& b) {
    GameObject* x = a.get();
    GameObject* y = b.get();
    return x && y && x->activeInHierarchy() && y->activeInHierarchy();
}

}  // namespace

void ContactTracker::add(Ref self, Ref other, PairKind kind) {
    seen_.push_back({idOf(self), idOf(other), kind, self, other});
}

// Binary search, valid only while live_ stays sorted by before().
bool ContactTracker::isLive(const Entry& e) const {
    auto it = std::lower_bound(live_.begin(), live_.end(), e, before);
    return it != live_.end() && same(*it, e);
}

// Searches afresh for the place, as a handler may have shrunk live_ since the last insert.
void ContactTracker::insertLive(const Entry& e) {
    auto it = std::lower_bound(live_.begin(), live_.end(), e, before);
    if (it == live_.end() || !same(*it, e)) live_.insert(it, e);
}

void ContactTracker::dispatch(World& world) {
    // Sorting comes first: unique drops only neighbouring repeats, and the merge below needs both
    // lists in order.
    std::sort(seen_.begin(), seen_.end(),
              [](const Entry& x, const Entry& y) { return before(x, y); });
    auto dup = [](const Entry& x, const Entry& y) { return same(x, y); };
    seen_.erase(std::unique(seen_.begin(), seen_.end(), dup), seen_.end());

    // The handler loops walk these three lists, not live_, which objectRemoved may change under
    // them.
    ended_.clear();
    started_.clear();
    kept_.clear();
    std::size_t i = 0, j = 0;
    // With live {A, B} and seen {B, C}, A goes to ended_, B to kept_ and C to started_.
    while (i < live_.size() || j < seen_.size()) {
        if (j == seen_.size() || (i < live_.size() && before(live_[i], seen_[j]))) {
            ended_.push_back(live_[i++]);
        } else if (i == live_.size() || before(seen_[j], live_[i])) {
            started_.push_back(seen_[j++]);
        } else {
            kept_.push_back(live_[i]);
            ++i;
            ++j;
        }
    }

    // From here on live_ holds what has been reported, so a removal during a handler ends
    // exactly what the others have heard of.
    live_ = kept_;
    std::uint64_t removalsBefore = removals_;
    for (const Entry& e : ended_)
        report(world, e.selfRef, e.otherRef, e.kind == PairKind::Zone ? kZoneExit : kContactEnd);
    for (const Entry& e : started_) {
        // A pair skipped here stays out of live_, so if it still touches next step it counts as
        // started again and gets its first report then.
        if (!bothActive(e.selfRef, e.otherRef)) continue;
        // Before the call, so that if the handler removes one of the two, the other still hears
        // the end.
        insertLive(e);
        report(world, e.selfRef, e.otherRef, e.kind == PairKind::Zone ? kZoneEnter : kContactStay);
    }
    for (const Entry& e : kept_) {
        // A removal in an earlier handler has already ended this pair.
        if (removals_ != removalsBefore && !isLive(e)) continue;
        // The pair stays in live_ although it gets no stay, so its end is still reported once it
        // is no longer seen.
        if (!bothActive(e.selfRef, e.otherRef)) continue;
        report(world, e.selfRef, e.otherRef, e.kind == PairKind::Zone ? kZoneStay : kContactStay);
    }
}

void ContactTracker::objectRemoved(World& world, Ref obj) {
    ++removals_;
    std::uint64_t id = idOf(obj);
    std::vector<Entry> gone;
    std::erase_if(live_, [&](const Entry& e) {
        if (e.self != id && e.other != id) return false;
        // Only entries that hear of the object are kept for a call; those in which it is the
        // hearer vanish silently.
        if (e.other == id) gone.push_back(e);
        return true;
    });
    // Called after the erase is complete, since a handler may remove another object and edit live_
    // again.
    for (const Entry& e : gone)
        report(world, e.selfRef, obj, e.kind == PairKind::Zone ? kZoneExit : kContactEnd);
}

void ContactTracker::dropRemoved() {
    std::erase_if(live_, [](const Entry& e) { return !e.selfRef.alive() || !e.otherRef.alive(); });
    seen_.clear();
}

}  // namespace eng
