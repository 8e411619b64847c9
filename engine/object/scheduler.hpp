#pragma once
#include <vector>

#include "engine/object/ref.hpp"
#include "engine/object/sequence.hpp"

namespace eng {

/// Waits end this much game time early: float frame times add up a hair short of float waits.
inline constexpr double kWaitSlack = 1e-6;

/// Runs timed sequences against game time. Each belongs to an owner object (and, for member
/// coroutines, to the object of the behaviour they are a member of) and ends when either is gone.
class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    ~Scheduler();

    /// Runs the sequence at once up to its first wait.
    void start(Sequence seq, Ref owner, double now);
    /// The frame loop starts a frame: sequences started from now until this frame's resume pass
    /// (by frame handlers) wait for the next frame, even with a zero wait.
    void beginFrame() { holdNew_ = true; }
    /// Resumes every sequence whose wait is over at game time `now`.
    void resumeDue(double now);
    /// Ends every sequence bound to the object in `slot` (it is being removed).
    void endFor(std::uint32_t slot);
    void clear();
    std::size_t count() const;

private:
    struct Entry {
        Sequence::Handle h;
        Ref owner, self;
        double resumeAt = 0;
        bool kill = false;
        bool held = false;  // started in this frame before its resume pass
    };
    void step(std::size_t i, double now);
    void compact();

    std::vector<Entry> entries_;
    int running_ = 0;  // depth of sequences being resumed right now
    bool holdNew_ = false;
};

}  // namespace eng
