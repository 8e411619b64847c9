#pragma once
#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace eng {
class Rigidbody2D;
class Animator;
}  // namespace eng

namespace game {

class GameManager;

/// The character: input, movement, jumping, facing, the walk animation, and what its contacts
/// and zones mean (floors, paper, spikes, the exit, graves, buttons, secret layers).
class PlayerControls : public GameBehaviour {
    ENG_BEHAVIOUR(PlayerControls)
    static void reflect(eng::ClassBuilder<PlayerControls>& c);

private:
    eng::Handle<eng::Rigidbody2D> player;

public:
    float speed = 0;
    float jumpforce = 0;

private:
    float dirX = 0;
    bool isgrounded = false;
    bool isleft = false;
    eng::Handle<GameManager> gamemanager;
    eng::Handle<eng::Animator> playeranim;
    int airSteps = 0;  // physics steps since the last ground contact, for the landing sound

public:
    bool ispaper = false;

    void onStart() override;
    void onUpdate() override;
    void onFixedUpdate() override;
    void onContactStay(eng::GameObject& other) override;
    void onContactEnd(eng::GameObject& other) override;
    void onZoneEnter(eng::GameObject& other) override;
    void onZoneStay(eng::GameObject& other) override;
    void onZoneExit(eng::GameObject& other) override;

    /// Reloads the level after a second, saying so in the title (no code path starts it).
    eng::Sequence restart();

private:
    void flipPlayer();
    void attachpaper();
    void CheckTries();
};

}  // namespace game
