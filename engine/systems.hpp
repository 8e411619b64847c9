#pragma once
#include <memory>

namespace eng {

class Engine;
class UiSystem;
class PhysicsSystem;
class AnimSystem;
class AudioSystem;

/// The systems every run of the game plugs into the frame loop, in their order: UI (pointers
/// before input), physics, animation, audio. Rendering is the app's (window or screenshots).
class StandardSystems {
public:
    /// Sound stays silent until a platform opens its device (AudioSystem::openDevice).
    explicit StandardSystems(Engine& engine);
    StandardSystems(const StandardSystems&) = delete;
    ~StandardSystems();

    UiSystem& ui() { return *ui_; }
    PhysicsSystem& physics() { return *physics_; }
    AnimSystem& anim() { return *anim_; }
    AudioSystem& audio() { return *audio_; }

private:
    Engine& engine_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<PhysicsSystem> physics_;
    std::unique_ptr<AnimSystem> anim_;
    std::unique_ptr<AudioSystem> audio_;
};

}  // namespace eng
