// Per-level arrangement of the level scene: every level's trick starts here.
#include "common/engine_access.hpp"
#include "common/physics_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/axis_touch_button.hpp"
#include "game/game_manager.hpp"
#include "game/laser_cue.hpp"
#include "game/level_places.hpp"

namespace game {

namespace {
// Turns the shared level scene into the current level. UpdateLevelObjects() first drops the flash
// and ending objects the level does not use, then makes the level's own changes, directly or
// through a helper, and last shows the milestone notice if it is due. Helpers leave objects and
// templates in shared members such as door, door2, secretlayer, tempmap and backgroundmap, whose
// meaning therefore changes from level to level. The reset, pause and door code reads some of them
// later, so this set-up has to run first.
eng::Ref loadTemplate(const GameBehaviour& gm, const char* name) {
    return gm.engine().resources().load(name);
}
// The paper goes at the end of the frame, not at once. Code that puts in a new one straight after
// should therefore use what instantiate() returns, as level 11 does, and not look it up by tag.
void removePaper(const GameBehaviour& gm) {
    gm.world().destroyAtFrameEnd(gm.findTag("paper"));
}
eng::Camera& mainCamera(const GameBehaviour& gm) {
    return need<eng::Camera>(gm.findTag("MainCamera"));
}

// Places, sizes and views of the levels' own objects (world units).
constexpr eng::Vec3 kLevel5ExitBehind{-12.38f, -0.51f, 0};  // the way back is the way out
constexpr eng::Vec2 kLevel17SecondDoor{14.5f, 6.7f};
constexpr float kLevel20ZoomedIn = 3;  // orthographic size; the camera follows the character
constexpr eng::Vec2 kLevel23SecretLayer{6.0f, 4.74f};
constexpr eng::Vec2 kLevel24UpperLaser{-0.52f, 3.454f};
constexpr eng::Vec2 kLevel24StandingLaser{10.6f, 1.0f};  // turned upright
constexpr eng::Vec3 kLevel24StandingLaserScale{1.9f, 0.14f, 1};
constexpr eng::Vec3 kLevel25WideBackgroundScale{5, 5, 0};
constexpr eng::Vec2 kLevel25LongFloor{0, -7.49f};
constexpr eng::Vec3 kLevel25LongFloorScale{12, 1, 1};
constexpr eng::Vec3 kLevel25PlayerStart{-33.66f, 0.61f, 0};
constexpr eng::Vec2 kLevel25FarExit{22.13f, -8.03f};
constexpr eng::Vec3 kLevel25ExitScale{0.09f, 12, 0};
constexpr eng::Vec3 kLevel27RedButtonAside{-3.700003f, 1.078334f, 0};
// About 0.1 lower than the unpressed button.
constexpr eng::Vec3 kLevel27PressedRedButtonAside{-3.7f, 0.98f, 0};
constexpr eng::Vec2 kLevel28Stairs{-8.0f, -4.14f};
constexpr eng::Vec2 kLevel28Grave{17.66f, 4.26f};
constexpr eng::Vec2 kLevel29Tower{15.1f, 0};
constexpr float kLevel29WideView = 15;  // orthographic size: the whole tower in view
}  // namespace

void GameManager::UpdateLevelObjects() {
    // Levels 28 and 29 keep Flash for clearFlashAndRedButton(), and level 30 keeps EndingText for
    // showEnding(). Moving a level to another case here would leave its helper with an object
    // about to be destroyed.
    switch (CurrentLevel) {
        case 30: world().destroyAtFrameEnd(find("Flash")); break;
        case 28:
        case 29: world().destroyAtFrameEnd(find("EndingText")); break;
        default:
            world().destroyAtFrameEnd(find("Flash"));
            world().destroyAtFrameEnd(find("EndingText"));
            break;
    }

    switch (CurrentLevel) {
        // Returning here and on level 4 skips the milestone check, which cannot apply below level
        // 12.
        case 2: jumpcounts = 0; return;
        case 3: collider2D(findTag("door")).setEnabled(false); break;
        case 4: countstries = 0; return;
        case 5:
            removePaper(*this);
            find("levelclear")->setLocalPosition(kLevel5ExitBehind);
            break;
        case 6:
            removePaper(*this);
            world().instantiate(paper, kLevel6HiddenPaper);
            break;
        // Flips the sign of whatever size is there, so a second run on the same camera would undo
        // it.
        case 8: mainCamera(*this).orthographicSize = -mainCamera(*this).orthographicSize; break;
        case 9: animatorDoor->setTrigger("dooropen"); break;
        case 11:
            removePaper(*this);
            need<eng::Sprite>(world().instantiate(paper, kLevel11UnseenPaper)).setEnabled(false);
            break;
        case 12:
            removePaper(*this);
            hiddenbutton->setActive(true);
            break;
        case 13: removePaper(*this); break;
        case 14:
            // Despite its name, true means the four floors are off. pauseGame() clears it as it
            // makes them solid, and resumeGame() sets it again.
            enablecollide = true;
            for (const char* tag : {"ground2", "ground3", "ground4", "ground5"})
                collider2D(findTag(tag)).setEnabled(false);
            break;
        case 15: startSequence(spawnfakespike()); break;
        case 16: {
            eng::Ref p = findTag("paper");
            // Picture and collider go together, so the hidden paper cannot be touched; pauseGame()
            // brings both back.
            collider2D(p).setEnabled(false);
            need<eng::Sprite>(p).setEnabled(false);
            break;
        }
        case 17: addSecondDoor(); break;
        case 18:
            // Sets the text colour and the door from the counts as they stand before any button is
            // pressed; three zeros count as equal and open the door.
            checkeq();
            removePaper(*this);
            break;
        case 19: {
            eng::Ref p = findTag("paper");
            need<eng::Sprite>(p).setEnabled(false);
            p->setPosition(kLevel19UnseenPaper);
            break;
        }
        case 20:
            addBehaviourNamed(findTag("MainCamera"), "CameraFollow");
            mainCamera(*this).orthographicSize = kLevel20ZoomedIn;
            break;
        case 21: letResumeMoveRight(); break;
        case 22: removePaper(*this); break;
        case 23: openSecretLayer(); break;
        case 24: addBlinkingLasers(); break;
        case 25: buildFakeEnding(); break;
        case 26:
            removePaper(*this);
            // showPanelControls() has to run after this lookup. The reset switches both objects on
            // again through these handles.
            door2 = find("uired");
            door = find("Red Button");
            break;
        case 27: moveRedButtonAside(); break;
        case 28:
            clearFlashAndRedButton();
            addStairsAndGrave();
            break;
        case 29:
            addBehaviourNamed(findTag("MainCamera"), "CameraFollow");
            clearFlashAndRedButton();
            addTower();
            break;
        case 30: showEnding(); break;
        default: break;
    }

    // The milestone notice shows once, on the first entry to the second chapter.
    if (inSecondChapter(CurrentLevel) && prefs().getInt("ch2", 0) == 0) {
        ch2ach->setActive(true);
        // Stored at once, so later entries skip the notice. eraseData() deletes the key, after
        // which it can show again.
        prefs().setInt("ch2", 1);
    }
}

// Prepares the two maps that dooor() swaps: the usual background, in view, and the TempMap copy,
// hidden.
void GameManager::addSecondDoor() {
    removePaper(*this);
    door2button->setActive(false);
    world().instantiate(door2, kLevel17SecondDoor);
    tempmap = loadTemplate(*this, "TempMap");
    // The handle moves from the template to the copy in the scene, because dooor() has to switch
    // the copy.
    tempmap = world().instantiate(tempmap, gameObject().position().xy());
    tempmap->setActive(false);
    // Kept as a handle so that dooor() can ask whether this map is in view and switch it on again
    // after hiding it.
    backgroundmap = findTag("BackGround");
}

// Makes the resume control steer to the right in place of the Right control. It works together
// with resumeGame(), which returns early on level 21 and so leaves the panel down with the control
// in reach.
void GameManager::letResumeMoveRight() {
    world().destroyAtFrameEnd(find("Right"));
    eng::Ref resume = find("Resume");
    auto& axis = resume->add<eng::AxisTouchButton>();
    // Speeds this large make the axis jump to its end value and back instead of easing there.
    axis.responseSpeed = 1e15f;
    axis.returnToCenterSpeed = 1e15f;
    // A small arrow on the key says it took over the right control's job (a picture only).
    if (eng::Ref sign = resume->child(1)) sign->setActive(true);
}

void GameManager::openSecretLayer() {
    // The object is picked by its place in the hierarchy, so reordering the children of BackGround
    // would switch off something else.
    findTag("BackGround")->child(0)->child(0)->child(0)->setActive(false);
    findTag("paper")->setPosition(kLevel23SecretPaper);
    for (const char* tag : {"ground3", "ground4", "ground5"})
        world().destroyAtFrameEnd(findTag(tag));
    // This member holds the template; the placed copy is not kept.
    secretlayer = loadTemplate(*this, "secretlayer");
    world().instantiate(secretlayer, kLevel23SecretLayer);
}

// Places one lying and one standing laser, both off, and hands them to blinkLaser(), which
// switches them from then on. The warning beams come last and are optional: without their template
// the lasers still work.
void GameManager::addBlinkingLasers() {
    secretlayer = loadTemplate(*this, "laser");
    eng::Ref a = world().instantiate(secretlayer, kLevel24UpperLaser);
    eng::Ref b = world().instantiate(secretlayer, kLevel24StandingLaser);
    b->setLocalRotation(b->localRotation() + 90.0f);
    b->setLocalScale(kLevel24StandingLaserScale);
    findTag("paper")->setPosition(kLevel24PaperPastLasers);
    b->setActive(false);
    a->setActive(false);
    // The standing laser is passed first, the upper one second.
    startSequence(blinkLaser(b, a));
    // Faint beams that warn of each laser a moment before blinkLaser switches it on.
    eng::Ref cue = loadTemplate(*this, "lasercue");
    if (!cue) return;
    eng::Ref cueA = world().instantiate(cue, kLevel24UpperLaser);
    eng::Ref cueB = world().instantiate(cue, kLevel24StandingLaser);
    cueB->setLocalRotation(cueB->localRotation() + 90.0f);
    cueB->setLocalScale(kLevel24StandingLaserScale);
    // These times belong to the rhythm of blinkLaser(); a change there needs the same change here
    // and for the standing beam below.
    if (auto* c = cueA->get<LaserCue>()) c->onAt = {3.0f, 4.3f};
    if (auto* c = cueB->get<LaserCue>()) c->onAt = {2.0f, 4.3f};
}

// Builds a long walk out of reused pieces: the character starts at x = -33.66 and the new exit
// stands at 22.13, nearly 56 units away.
void GameManager::buildFakeEnding() {
    secretlayer = loadTemplate(*this, "secretlayer");
    tempmap = loadTemplate(*this, "bg1");
    world().instantiate(tempmap, {0, 0})->setLocalScale(kLevel25WideBackgroundScale);
    eng::Ref strip = world().instantiate(secretlayer, kLevel25LongFloor);
    strip->setLocalScale(kLevel25LongFloorScale);
    // A trigger only reports contact, so the character would fall through the strip without this.
    boxCollider2D(strip).isTrigger = false;
    findTag("player")->setPosition(kLevel25PlayerStart);
    // This is a copy; the original levelclear object stays where it was.
    eng::Ref exit = world().instantiate(find("levelclear"), gameObject().position().xy());
    exit->setLocalScale(kLevel25ExitScale);
    exit->setPosition(kLevel25FarExit);
    removePaper(*this);
    // One step higher in the hierarchy than openSecretLayer() goes, so the whole branch below it
    // is hidden too.
    findTag("BackGround")->child(0)->child(0)->setActive(false);
}

void GameManager::moveRedButtonAside() {
    removePaper(*this);
    find("Red Button")->setLocalPosition(kLevel27RedButtonAside);
    find("redbuttonpressed")->setLocalPosition(kLevel27PressedRedButtonAside);
    secretlayer = find("Red Button");
    // pressredbutton() switches off whatever door2 holds, and the reset for level 27 switches it
    // on again, so here it must be the button itself.
    door2 = find("Red Button");
}

// Flash is switched off but not destroyed, and papersprite keeps the handle to it, so it can still
// be shown later.
void GameManager::clearFlashAndRedButton() {
    papersprite = find("Flash");
    papersprite->setActive(false);
    removePaper(*this);
    world().destroyAtFrameEnd(findTag("redbutton"));
    world().destroyAtFrameEnd(find("redbuttonpressed"));
}

void GameManager::addStairsAndGrave() {
    secretlayer = loadTemplate(*this, "pvtstairs");
    door = loadTemplate(*this, "grave");
    world().instantiate(secretlayer, kLevel28Stairs);
    world().instantiate(door, kLevel28Grave);
}

void GameManager::addTower() {
    backgroundmap = loadTemplate(*this, "bg3");
    world().instantiate(backgroundmap, kLevel29Tower);
    // Five times the size used on level 20, though both levels let the camera follow.
    mainCamera(*this).orthographicSize = kLevel29WideView;
}

void GameManager::showEnding() {
    secretlayer = find("EndingText");
    secretlayer->setActive(true);
    removePaper(*this);
    backgroundmap = loadTemplate(*this, "bg4");
    world().instantiate(backgroundmap, {0, 0});
}

}  // namespace game
