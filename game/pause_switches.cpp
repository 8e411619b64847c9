// Pause and resume (several levels use them as a control), and the switches some levels add.
#include "common/engine_access.hpp"
#include "common/physics_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/label.hpp"
#include "game/game_manager.hpp"
#include "menu/audio_manager.hpp"
#include "menu/feel_sounds.hpp"

namespace game {

namespace {
// Where the character stands after going through level 17's second door.
constexpr eng::Vec3 kLevel17BehindSecondDoor{-15.0f, -2.48f, 0};

// The tags are the same four that the level 14 set-up switches off; the two lists must stay alike,
// or a floor would keep the wrong state.
void setFloors(const GameBehaviour& gm, bool solid) {
    for (const char* tag : {"ground2", "ground3", "ground4", "ground5"})
        collider2D(gm.findTag(tag)).setEnabled(solid);
}

// Does nothing when no paper is left, so pausing after it is taken is fine. Collider and sprite
// change together, so a paper that is not drawn cannot be touched either.
void setPaperShown(const GameBehaviour& gm, bool shown) {
    eng::Ref p = gm.findTag("paper");
    if (!p) return;
    collider2D(p).setEnabled(shown);
    need<eng::Sprite>(p).setEnabled(shown);
}
}  // namespace

// Slides the panel in and then plays the level's trick. Of the levels handled here only 18 stops
// the clock; on the others the game runs on behind the panel, which the tricks need.
void GameManager::pauseGame() {
    clickSound();
    black_panel->setActive(true);
    animatorMenuPanelSlide->setBool("PanelSlideDown", true);
    switch (CurrentLevel) {
        case 14:
            // The flag lets the trick happen once per pause: a second press finds it false and
            // leaves the floors alone until resumeGame() sets it again.
            if (enablecollide) {
                enablecollide = false;
                black_panel->setActive(false);
                setFloors(*this, true);
                playFeel(engine(), Feel::Trick);
            }
            break;
        case 16:
            setPaperShown(*this, true);
            playFeel(engine(), Feel::Trick);
            break;
        case 18: startSequence(pause()); break;
        case 21: black_panel->setActive(false); break;
        case 27: ispause = true; break;
        default: break;
    }
}

void GameManager::resumeGame() {
    clickSound();
    startSequence(disableblackpanel());
    switch (CurrentLevel) {
        // Leaving before the last line keeps the panel down, so the control can be pressed again.
        case 21: return;  // the resume control moves the character on this level
        case 14:
            if (!enablecollide) {
                enablecollide = true;
                setFloors(*this, false);
            }
            break;
        case 16: setPaperShown(*this, false); break;
        // Takes back the zero that pause() set; otherwise the clock would stay stopped after the
        // panel has gone.
        case 18: clock().timeScale = 1; break;
        case 27: ispause = false; break;
        default: break;
    }
    animatorMenuPanelSlide->setBool("PanelSlideDown", false);
}

// The pause panel holds the counters of level 18 and the red disc of level 26; elsewhere they
// would only confuse (the disc presses a red button that is not there). Runs after the level's
// set-up, which looks the disc up on level 26.
void GameManager::showPanelControls() {
    // Both start as false, so a level has to claim its control and the others have it switched
    // off.
    bool counters = false, redDisc = false;
    switch (CurrentLevel) {
        case 18: counters = true; break;
        case 26: redDisc = true; break;
        default: break;
    }
    for (const char* name : {"LeftCount", "RightCount"})
        if (eng::Ref r = find(name)) r->setActive(counters);
    if (eng::Ref r = find("uired")) r->setActive(redDisc);
}

eng::Sequence GameManager::pause() {
    // The clock stops half a second late, which gives the panel time to slide in first.
    co_await eng::Wait{0.5f};
    clock().timeScale = 0;
}

eng::Sequence GameManager::disableblackpanel() {
    co_await eng::Wait{0.35f};
    black_panel->setActive(false);
}

// Swaps level 17's two maps on each press, taking the present state from backgroundmap. It relies
// on the handles addSecondDoor() stored. Only the way in moves the character; the way back just
// restores the first map and the door.
void GameManager::dooor() {
    clickSound();
    playFeel(engine(), Feel::Trick);
    eng::Ref second = findTag("door2");
    if (backgroundmap->activeInHierarchy()) {
        findTag("player")->setPosition(kLevel17BehindSecondDoor);
        findTag("BackGround")->setActive(false);
        // Switching off the parts and not the whole object keeps the door itself active for the
        // lookup by tag on the next press.
        collider2D(second).setEnabled(false);
        need<eng::Sprite>(second).setEnabled(false);
        tempmap->setActive(true);
    } else {
        collider2D(second).setEnabled(true);
        need<eng::Sprite>(second).setEnabled(true);
        backgroundmap->setActive(true);
        tempmap->setActive(false);
    }
}

// Finishes the level on 26 and 27; elsewhere it only sets the flag and clicks.
void GameManager::seconddoor() {
    disablebutton = true;
    clickSound();
    switch (CurrentLevel) {
        case 26:
        case 27:
            world().destroyAtFrameEnd(door2button);
            startSequence(NextLevel());
            break;
        default: break;
    }
}

void GameManager::pressredbutton() {
    audiomanager->playerSound("redbutton", 1.0f);
    // Stays true until the reset for level 26 or 27 clears it.
    ispressed = true;
    findTag("redbutton")->setActive(false);
    door2->setActive(false);
}

void GameManager::UpdateRedButton() {
    audiomanager->playerSound("redbutton", 1.0f);
    if (ispressed) findTag("redbutton")->setActive(false);
}

// Only counts: the text and the door do not change until checkeq() runs.
void GameManager::leftButton() {
    leftcount += 1;
}

void GameManager::rightButton() {
    rightcount += 1;
}

void GameManager::checkeq() {
    if (activeScene() != 1) return;
    UpdateLevelText(CurrentLevel);
    // All three must agree: 3 left, 3 right and 3 jumps open the door, while 3, 3 and 2 close it.
    // One press too many therefore shuts an open door again.
    if (leftcount == rightcount && leftcount == jumpcounts) {
        LevelTextUpdate->colour = eng::Colour{0, 1, 0, 1};
        DoorOpenAnim();
    } else {
        LevelTextUpdate->colour = eng::Colour{1, 0, 0, 1};
        animatorDoor->setBool("dooropen", false);
    }
}

}  // namespace game
