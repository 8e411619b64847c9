#pragma once
#include <string>
#include <vector>

#include "common/engine_access.hpp"
#include "engine/object/behaviour.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/image.hpp"

namespace game {

/// The level's on-screen move and jump controls as the player set them: size (they grow from
/// their corner and keep their spacing, so they never overlap), opacity, and whether they show
/// always, never or from the first touch on. The pause control and the controls a level's
/// trick uses are not among them, so they always show.
class ControlLook : public GameBehaviour {
    ENG_BEHAVIOUR(ControlLook)
    std::vector<std::string> controls;  // by name, as the level finds them

    static void reflect(eng::ClassBuilder<ControlLook>& c) {
        c.field("controls", &ControlLook::controls)
            .field("shown", &ControlLook::shown_, eng::Private);
    }

    void onStart() override;
    void onUpdate() override;

private:
    void setAlpha(float factor);
    struct Tint {
        eng::Handle<eng::Image> image;
        float alpha;
    };
    std::vector<Tint> tints_;
    float opacity_ = 1;
    bool waitForTouch_ = false;
    bool shown_ = true;
};

/// With reduced flashing, the level 28-29 flash eases in to a soft light instead of going white
/// in a blink; the timing of the sequence it belongs to does not change.
class SoftFlash : public GameBehaviour {
    ENG_BEHAVIOUR(SoftFlash)
    float seconds = 2.0f;  // game time to reach `alpha`
    float alpha = 0.75f;

    static void reflect(eng::ClassBuilder<SoftFlash>& c) {
        c.field("seconds", &SoftFlash::seconds).field("alpha", &SoftFlash::alpha);
    }

    void onCreate() override;
    void onUpdate() override;

private:
    bool soft_ = false;
};

/// With reduced flashing, a blinking object (the level-24 lasers) is drawn by a stand-in that
/// fades in and out as the object switches; the object itself (and what it does) is unchanged.
class SoftBlink : public GameBehaviour {
    ENG_BEHAVIOUR(SoftBlink)
    static void reflect(eng::ClassBuilder<SoftBlink>&) {}
    void onCreate() override;
};

/// The stand-in of SoftBlink: follows `target`'s transform and fades toward its being active.
class FadeFollow : public GameBehaviour {
    ENG_BEHAVIOUR(FadeFollow)
    eng::Ref target;
    float fadeIn = 0.15f, fadeOut = 0.3f;  // seconds of game time
    float seenAtOnce = 0.5f;               // the strength it shows with from its first frame

    static void reflect(eng::ClassBuilder<FadeFollow>& c) {
        c.field("target", &FadeFollow::target)
            .field("fadeIn", &FadeFollow::fadeIn)
            .field("fadeOut", &FadeFollow::fadeOut)
            .field("seenAtOnce", &FadeFollow::seenAtOnce)
            .field("level", &FadeFollow::level_, eng::Private);
    }

    void onStart() override;
    void onUpdate() override;

private:
    float base_ = 1, level_ = 0;
};

}  // namespace game
