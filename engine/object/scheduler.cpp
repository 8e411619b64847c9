#include "engine/object/scheduler.hpp"

#include <algorithm>
#include <string>

#include "engine/base/log.hpp"
#include "engine/object/game_object.hpp"

namespace eng {

Scheduler::~Scheduler() {
    clear();
}

void Scheduler::start(Sequence seq, Ref owner, double now) {
    Sequence::Handle h = seq.release();
    if (!h) return;
    Ref self = h.promise().self;
    entries_.push_back({h, owner, self, now, false, holdNew_});
    step(entries_.size() - 1, now);
    if (running_ == 0) compact();
}

void Scheduler::step(std::size_t i, double now) {
    Sequence::Handle h = entries_[i].h;
    ++running_;
    h.resume();  // may start or end other sequences: entries_ can grow, so re-index afterwards
    --running_;
    Entry& e = entries_[i];
    auto& p = h.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& ex) {
            GameObject* o = e.owner.get();
            logError(std::string("sequence on ") + (o ? o->name() : "a removed object") + ": " +
                     ex.what());
        }
        e.kill = true;
    }
    if (h.done()) e.kill = true;
    e.resumeAt = now + p.waitSeconds;
}

void Scheduler::resumeDue(double now) {
    std::size_t n = entries_.size();  // sequences started during this pass wait for the next
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.kill) continue;
        if (!e.owner.alive() || (e.self.index() != 0 && !e.self.alive())) {
            e.kill = true;
            continue;
        }
        if (!e.held && now + kWaitSlack >= e.resumeAt) step(i, now);
    }
    holdNew_ = false;
    for (auto& e : entries_) e.held = false;
    if (running_ == 0) compact();
}

void Scheduler::endFor(std::uint32_t slot) {
    for (auto& e : entries_)
        if (e.owner.index() == slot || (e.self.index() != 0 && e.self.index() == slot))
            e.kill = true;
    if (running_ == 0) compact();
}

void Scheduler::compact() {
    // A frame is destroyed only when no sequence is running, so a sequence that removes its own
    // owner finishes its current step safely and ends at its next wait.
    for (auto& e : entries_)
        if (e.kill && e.h) {
            e.h.destroy();
            e.h = {};
        }
    std::erase_if(entries_, [](const Entry& e) { return !e.h; });
}

void Scheduler::clear() {
    for (auto& e : entries_) e.kill = true;
    if (running_ == 0) compact();
}

std::size_t Scheduler::count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.kill; }));
}

}  // namespace eng
