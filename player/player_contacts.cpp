// What the character's contacts and zones mean, by the other object's tag and the level.
#include "common/engine_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/label.hpp"
#include "game/game_manager.hpp"
#include "menu/feel_sounds.hpp"
#include "player/player_controls.hpp"

namespace game {

namespace {
// Where a spike puts the character, whatever the level.
constexpr eng::Vec3 kSpikeRespawn{-17.29f, 2.13f, 0};
constexpr eng::Vec3 kLevel24LaserRespawn{-15.0f, -0.2f, 0};  // a laser sends it back here
// Physics steps in the air (0.2 s) before meeting the ground again is heard as a landing.
constexpr int kStepsBeforeALanding = 10;

// Walls or props without one of these five tags neither allow a jump nor reset the count of steps
// in the air.
bool isGround(const eng::GameObject& o) {
    for (const char* t : {"ground", "ground2", "ground3", "ground4", "ground5"})
        if (o.compareTag(t)) return true;
    return false;
}

// The door button may already be gone (levels 26-27 remove it): then nothing happens.
void showDoorButton(const eng::Ref& button, bool on) {
    if (eng::GameObject* b = button.get()) b->setActive(on);
}
}  // namespace

// onFixedUpdate adds 1 to airSteps in each physics step and this sets it back to 0, so the count
// stays low on a floor. After a fall, 11 steps are heard as a landing and 10 are not.
void PlayerControls::onContactStay(eng::GameObject& other) {
    if (!isGround(other)) return;
    isgrounded = true;
    // Test the count before clearing it, or no landing would be heard.
    if (airSteps > kStepsBeforeALanding) playFeel(engine(), Feel::Land);
    airSteps = 0;
}

// The object that was left is not looked at: losing any contact clears isgrounded, and the next
// onContactStay with a floor sets it again.
void PlayerControls::onContactEnd(eng::GameObject&) {
    switch (gamemanager->getCurrentLevel()) {
        // Level 23 stays grounded after leaving a contact, so the character can jump again in
        // mid-air.
        case 23: isgrounded = true; break;
        case 17:
            showDoorButton(gamemanager->door2button, false);
            isgrounded = false;
            break;
        default: isgrounded = false; break;
    }
}

// On level 17 the button shows only from inside the door2 zone. Levels 26 and 27 do not check the
// tag: there any zone will do once ispressed is set, as long as disablebutton is not.
void PlayerControls::onZoneStay(eng::GameObject& other) {
    switch (gamemanager->getCurrentLevel()) {
        case 17:
            if (other.compareTag("door2")) showDoorButton(gamemanager->door2button, true);
            break;
        case 26:
        case 27:
            if (!gamemanager->disablebutton && gamemanager->ispressed)
                showDoorButton(gamemanager->door2button, true);
            break;
        default: break;
    }
}

void PlayerControls::onZoneExit(eng::GameObject& other) {
    if (other.compareTag("door2")) showDoorButton(gamemanager->door2button, false);
}

// The tags are tested in one chain, so an entry runs at most one branch; the level then picks the
// variation inside it.
void PlayerControls::onZoneEnter(eng::GameObject& other) {
    GameManager& gm = *gamemanager;
    int level = gm.getCurrentLevel();
    if (other.compareTag("grave")) {
        switch (level) {
            case 28:
            case 29: gm.Flash(); break;
            default: break;
        }
        // With both at 0, onUpdate works out a run of 0 and a jump gives no upward speed, so input
        // no longer moves the character.
        speed = 0;
        jumpforce = 0;
    } else if (other.compareTag("redbutton")) {
        gm.ispressed = true;
        gm.UpdateRedButton();
    } else if (other.compareTag("secretlayer")) {
        switch (level) {
            case 23: gm.spawnspike(); break;
            case 24:
                gameObject().setPosition(kLevel24LaserRespawn);
                // Child 0 is the character's picture, so the paper copy that attachpaper parented
                // to it is expected at index 1. Another child placed before the copy would be
                // destroyed in its stead.
                if (ispaper) world().destroyAtFrameEnd(gameObject().child(1));
                ispaper = false;
                gm.ResetObjectStats();
                break;
            default: break;
        }
    } else if (other.compareTag("spike")) {
        playFeel(engine(), Feel::Spike);
        playFeel(engine(), Feel::Respawn);
        gameObject().setPosition(kSpikeRespawn);
        if (ispaper) {
            switch (level) {
                case 4: break;  // the papers it carries are counted, and the reset takes them
                default: world().destroyAtFrameEnd(gameObject().child(1)); break;
            }
            ispaper = false;
        }
        // Runs after the paper is dealt with, in the same order as the laser case above.
        gm.ResetObjectStats();
    } else if (other.compareTag("levelclear")) {
        speed = 0;
        jumpforce = 0;
        playFeel(engine(), Feel::Clear);
        // Only the picture is hidden; the object itself stays active while the NextLevel sequence
        // started below runs.
        gameObject().child(0)->setActive(false);
        // Whatever it carries goes through the door with it: the paper's copy rides on it.
        for (std::size_t i = 1; i < gameObject().childCount(); ++i)
            if (eng::GameObject* c = gameObject().child(i).get()) c->setActive(false);
        gm.LevelSlideAnim();
        startSequence(gm.NextLevel());
    } else if (other.compareTag("paper")) {
        ispaper = true;
        switch (level) {
            case 3: return;  // a decoy: it stays where it is, and takes nothing
            default: break;
        }
        attachpaper();
        playFeel(engine(), Feel::Paper);
        world().destroyAtFrameEnd(findTag(other.tag()));
        switch (level) {
            case 4:
                gm.countstries += 1;
                CheckTries();
                break;
            // On level 9 the paper clears the door's dooropen flag, where the default case opens
            // the door.
            case 9: gm.animatorDoor->setBool("dooropen", false); break;
            case 17:
                // The map is active only around the lookup of the tagged door, and it ends
                // inactive.
                gm.backgroundmap->setActive(true);
                world().destroyAtFrameEnd(findTag("door"));
                gm.backgroundmap->setActive(false);
                break;
            default: gm.DoorOpenAnim(); break;
        }
    }
}

// The offset is local, so it must be set after the parent. It also makes the paper change sides
// with the character when flipPlayer mirrors the scale.
void PlayerControls::attachpaper() {
    eng::Ref copy = world().instantiate(gamemanager->papersprite, gameObject().position().xy());
    copy->setParent(findTag("player"), true);
    copy->setLocalPosition({-0.72f, 0.69f, 0});
}

// Counting from 0, papers 1 to 3 each spawn another, and the 4th opens the door.
void PlayerControls::CheckTries() {
    if (gamemanager->countstries < 4)
        gamemanager->SpawnPaper();
    else
        gamemanager->DoorOpenAnim();
}

eng::Sequence PlayerControls::restart() {
    gamemanager->LevelTextUpdate->text = "Restarting...";
    gamemanager->UpdateHintText();
    // Suspends only this sequence, so frames go on and the message can be read for a second before
    // the reload.
    co_await eng::Wait{1.0f};
    gamemanager->RestartLevel();
}

}  // namespace game
