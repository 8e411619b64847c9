#pragma once
#include <cstdint>
#include <vector>

#include "engine/object/ref.hpp"

namespace eng {

class World;

/// What touching objects report: a solid contact, or a zone (either side is a trigger).
enum class PairKind : std::uint8_t { Contact, Zone };

/// Who hears of whom from one physics step to the next, and the handlers that calls on every
/// behaviour of the hearing object (disabled ones too, as in common engines):
/// contact stay every step while touching (the first step too), contact end once;
/// zone enter once, zone stay every later step, zone exit once.
class ContactTracker {
public:
    /// Starts collecting this step's reports.
    void begin() { seen_.clear(); }
    /// `self` touches `other` this step; repeats (several fixtures) count once.
    void add(Ref self, Ref other, PairKind kind);
    /// Compares with the last step and calls the handlers: ends first, then enters, then stays.
    /// Handlers may remove or deactivate objects and switch colliders meanwhile.
    void dispatch(World& world);
    /// `obj` is being removed: whoever touches it hears the end now; it hears nothing more.
    void objectRemoved(World& world, Ref obj);
    /// Forgets the reports of removed objects without calling anyone (scene unload).
    void dropRemoved();
    /// Reports live from the last step.
    std::size_t size() const { return live_.size(); }

private:
    struct Entry {
        std::uint64_t self = 0, other = 0;  // object ids
        PairKind kind = PairKind::Contact;
        Ref selfRef, otherRef;
    };
    static bool before(const Entry& x, const Entry& y) {
        if (x.self != y.self) return x.self < y.self;
        if (x.other != y.other) return x.other < y.other;
        return x.kind < y.kind;
    }
    static bool same(const Entry& x, const Entry& y) {
        return x.self == y.self && x.other == y.other && x.kind == y.kind;
    }
    bool isLive(const Entry& e) const;
    void insertLive(const Entry& e);

    std::vector<Entry> seen_, live_;
    std::vector<Entry> ended_, started_, kept_;
    std::uint64_t removals_ = 0;  // counts objectRemoved calls, to skip re-checks when none came
};

}  // namespace eng
