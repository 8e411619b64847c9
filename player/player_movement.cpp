// The character's movement: input, jumping, facing and the per-level movement rules.
#include <cmath>

#include "common/engine_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "game/game_manager.hpp"
#include "menu/feel_sounds.hpp"
#include "player/player_controls.hpp"

namespace game {

namespace {
constexpr float kGravity = 3.2f;
constexpr float kMoonGravity = 0.98f;  // level 10
}  // namespace

void PlayerControls::reflect(eng::ClassBuilder<PlayerControls>& c) {
    using P = PlayerControls;
    c.field("player", &P::player, eng::Private)
        .field("speed", &P::speed)
        .field("jumpforce", &P::jumpforce)
        .field("dirX", &P::dirX, eng::Private)
        .field("isgrounded", &P::isgrounded, eng::Private)
        .field("isleft", &P::isleft, eng::Private)
        .field("gamemanager", &P::gamemanager, eng::Private)
        .field("playeranim", &P::playeranim, eng::Private)
        .field("ispaper", &P::ispaper)
        .op("restart", &P::restart);
}

// The other callbacks use these handles without testing them, so all three must be set here first.
void PlayerControls::onStart() {
    ispaper = false;
    gamemanager = &need<GameManager>(find("GameManager"));
    player = &need<eng::Rigidbody2D>(object());
    playeranim = &need<eng::Animator>(object());
}

// Level rules come in two passes. The first switch alters the run, the gravity or the right to
// jump before they are used; the second handles back-key actions and texts after the jump. The run
// is only stored in dirX here, and onFixedUpdate turns it into velocity.
void PlayerControls::onUpdate() {
    int level = gamemanager->getCurrentLevel();
    float gravity = kGravity;
    float run = input().axis("Horizontal") * speed;
    bool jump = input().buttonDown("Jump");
    switch (level) {
        case 2:  // three jumps only
            // jumpcounts grows by one with each jump below: at 0, 1 and 2 a jump passes, and at 3
            // isgrounded is cleared just before it is tested.
            if (jump && gamemanager->jumpcounts > 2) isgrounded = false;
            break;
        case 7: run = -run; break;  // the controls are swapped
        case 10: gravity = kMoonGravity; break;
        default: break;
    }
    player->gravityScale = gravity;
    dirX = run;

    if (jump) {
        if (isgrounded) {
            // The upward speed replaces whatever vertical speed there was. The sideways 0 is
            // brief, as the next onFixedUpdate writes dirX there and keeps the vertical part.
            player->setVelocity({0, jumpforce});
            playFeel(engine(), Feel::Jump);
            gamemanager->jumpcounts += 1;
            gamemanager->UpdateLevelText(gamemanager->getCurrentLevel());
        }
    }

    switch (level) {
        case 13:
            // The back key ends level 13 with the same sound, hidden picture, slide and NextLevel
            // sequence as the levelclear zone in onZoneEnter.
            if (input().backKeyDown()) {
                playFeel(engine(), Feel::Clear);
                gameObject().child(0)->setActive(false);
                need<eng::CapsuleCollider2D>(object()).setEnabled(false);
                gamemanager->LevelSlideAnim();
                startSequence(gamemanager->NextLevel());
            }
            break;
        case 22:
            if (input().backKeyDown()) gamemanager->DoorOpenAnim();
            break;
        // This level's text is refreshed in every frame, not only after a jump.
        case 25: gamemanager->UpdateLevelText(25); break;
        case 27:
            if (input().backKeyDown() && gamemanager->ispause)
                gamemanager->spawnwall(gameObject().position().xy());
            break;
        default: break;
    }

    float vx = player->velocity().x;
    playeranim->setBool("iswalk", vx > 0 || vx < 0);
}

void PlayerControls::onFixedUpdate() {
    ++airSteps;  // a ground contact in this step sets it back to 0
    // Undoes any turn that collisions gave the body, so the character stays upright.
    player->setRotation(0);
    // Only the sideways speed is set; keeping the vertical one lets gravity and the jump work.
    player->setVelocity({dirX, player->velocity().y});
    flipPlayer();
}

// Mirrors by negating the x scale, once per change of direction: isleft remembers the side, and
// without it the scale would flip in each step. From scale 1 facing right, a speed of -3 gives -1
// and later steps leave it. At speed 0 the last facing stays.
void PlayerControls::flipPlayer() {
    float vx = player->velocity().x;
    eng::Vec3 s = gameObject().localScale();
    if (vx > 0 && isleft) {
        isleft = false;
        gameObject().setLocalScale({-s.x, s.y, s.z});
    } else if (vx < 0 && !isleft) {
        isleft = true;
        gameObject().setLocalScale({-s.x, s.y, s.z});
    }
}

}  // namespace game
