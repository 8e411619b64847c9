#pragma once
#include "engine/anim/controller.hpp"
#include "engine/object/behaviour.hpp"

namespace eng {

/// A track's progress within the current state: its resolved target and starting values.
struct TrackRun {
    Ref target;
    HandleBase behaviour;  // Enabled and Field tracks
    float from[4] = {0, 0, 0, 0};
    bool resolved = false;
    bool done = false;
};

/// Finds the track's object (and behaviour) below `owner` and records where it starts from;
/// false while the target does not exist.
bool resolveTrack(const TrackSpec& t, GameObject& owner, TrackRun& run);

/// Writes the track at eased progress `eased` (0..1); `ended`: the state has run its duration.
/// A target that has gone away is looked up again on the next call.
void applyTrack(const TrackSpec& t, TrackRun& run, float eased, bool ended);

}  // namespace eng
