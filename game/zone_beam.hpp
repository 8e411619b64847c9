#pragma once
#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// A laser drawn over a zone that acts like one on one level only (level 24's secret layer sends
/// the character back as a laser does): shown on that level, for as long as the zone is there,
/// and nowhere else. Drawing only: what the zone does is the character's contacts'.
class ZoneBeam : public GameBehaviour {
    ENG_BEHAVIOUR(ZoneBeam)
    static void reflect(eng::ClassBuilder<ZoneBeam>& c) { c.field("level", &ZoneBeam::level); }

public:
    int level = 0;  ///< the level on which the zone acts

    void onStart() override { onUpdate(); }
    void onUpdate() override;
};

}  // namespace game
