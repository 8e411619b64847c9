#pragma once
#include <string>

#include "engine/object/behaviour.hpp"
#include "engine/object/math.hpp"
#include "engine/reflect/reflect.hpp"

namespace eng {
class GameObject;
class Sprite;
}  // namespace eng

namespace game {

/// How the character looks as it moves: the pose picture for standing, walking or being in the
/// air (from its vertical speed), a lean into runs, a stretch on take-off and a squash on landing,
/// dust at its feet, a burst where it was sent back from and a ring where it appears, and a marker
/// on the top edge while it is above the view. Drawing only: it writes its own sprites' pictures
/// and drawing effects and places its effect children; the character's body, its transform and
/// `PlayerControls` are left alone.
class CharacterPose : public eng::Behaviour {
    ENG_BEHAVIOUR(CharacterPose)
    static void reflect(eng::ClassBuilder<CharacterPose>& c);

public:
    std::string idle, walk, jump;  ///< pictures under art/
    float footY = -0.85f;          ///< local units: where the feet are (the squash keeps them down)

    void onUpdate() override;

private:
    /// A one-shot effect child: shown at a world point for a while, growing and fading.
    struct Effect {
        eng::Vec2 at;
        double start = -1e9;
        float length = 0;
    };
    eng::GameObject* effectChild(const char* name) const;
    void play(const char* name, Effect& e, eng::Vec2 grow, float fadeFrom, double now);
    void marker(eng::Vec2 pos);

    double landedAt_ = -1e9, appearedAt_ = -1e9;
    float fallSpeed_ = 0, lastVy_ = 0;
    bool airborne_ = false, placed_ = false;
    eng::Vec2 last_{};
    Effect dust_, burst_, ring_;
};

}  // namespace game
