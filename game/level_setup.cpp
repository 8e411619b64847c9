// Per-level arrangement of the level scene: every level's trick starts here.
#include "common/engine_access.hpp"
#include "common/physics_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/axis_touch_button.hpp"
#include "game/game_manager.hpp"
#include "game/laser_cue.hpp"

namespace game {

namespace {
eng::Ref loadTemplate(const GameBehaviour& gm, const char* name) {
    return gm.engine().resources().load(name);
}
void removePaper(const GameBehaviour& gm) {
    gm.world().destroyAtFrameEnd(gm.findTag("paper"));
}
eng::Camera& mainCamera(const GameBehaviour& gm) {
    return need<eng::Camera>(gm.findTag("MainCamera"));
}
}  // namespace

void GameManager::UpdateLevelObjects() {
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
        case 2: jumpcounts = 0; return;
        case 3: collider2D(findTag("door")).setEnabled(false); break;
        case 4: countstries = 0; return;
        case 5:
            removePaper(*this);
            find("levelclear")->setLocalPosition({-12.38f, -0.51f, 0});
            break;
        case 6:
            removePaper(*this);
            world().instantiate(paper, {8.5f, -8.26f});
            break;
        case 8: mainCamera(*this).orthographicSize = -mainCamera(*this).orthographicSize; break;
        case 9: animatorDoor->setTrigger("dooropen"); break;
        case 11:
            removePaper(*this);
            need<eng::Sprite>(world().instantiate(paper, {-4.6f, 6.01f})).setEnabled(false);
            break;
        case 12:
            removePaper(*this);
            hiddenbutton->setActive(true);
            break;
        case 13: removePaper(*this); break;
        case 14:
            enablecollide = true;
            for (const char* tag : {"ground2", "ground3", "ground4", "ground5"})
                collider2D(findTag(tag)).setEnabled(false);
            break;
        case 15: startSequence(spawnfakespike()); break;
        case 16: {
            eng::Ref p = findTag("paper");
            collider2D(p).setEnabled(false);
            need<eng::Sprite>(p).setEnabled(false);
            break;
        }
        case 17: addSecondDoor(); break;
        case 18:
            checkeq();
            removePaper(*this);
            break;
        case 19: {
            eng::Ref p = findTag("paper");
            need<eng::Sprite>(p).setEnabled(false);
            p->setPosition(eng::Vec2{16.63f, 8.96f});
            break;
        }
        case 20:
            addBehaviourNamed(findTag("MainCamera"), "CameraFollow");
            mainCamera(*this).orthographicSize = 3;
            break;
        case 21: letResumeMoveRight(); break;
        case 22: removePaper(*this); break;
        case 23: openSecretLayer(); break;
        case 24: addBlinkingLasers(); break;
        case 25: buildFakeEnding(); break;
        case 26:
            removePaper(*this);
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

    // The milestone notice shows once, on the first entry to a level from 12 on.
    if (CurrentLevel >= 12 && prefs().getInt("ch2", 0) == 0) {
        ch2ach->setActive(true);
        prefs().setInt("ch2", 1);
    }
}

void GameManager::addSecondDoor() {
    removePaper(*this);
    door2button->setActive(false);
    world().instantiate(door2, {14.5f, 6.7f});
    tempmap = loadTemplate(*this, "TempMap");
    tempmap = world().instantiate(tempmap, gameObject().position().xy());
    tempmap->setActive(false);
    backgroundmap = findTag("BackGround");
}

void GameManager::letResumeMoveRight() {
    world().destroyAtFrameEnd(find("Right"));
    eng::Ref resume = find("Resume");
    auto& axis = resume->add<eng::AxisTouchButton>();
    axis.responseSpeed = 1e15f;
    axis.returnToCenterSpeed = 1e15f;
    // A small arrow on the key says it took over the right control's job (a picture only).
    if (eng::Ref sign = resume->child(1)) sign->setActive(true);
}

void GameManager::openSecretLayer() {
    findTag("BackGround")->child(0)->child(0)->child(0)->setActive(false);
    findTag("paper")->setPosition(eng::Vec2{9.23f, 10.23f});
    for (const char* tag : {"ground3", "ground4", "ground5"})
        world().destroyAtFrameEnd(findTag(tag));
    secretlayer = loadTemplate(*this, "secretlayer");
    world().instantiate(secretlayer, {6.0f, 4.74f});
}

void GameManager::addBlinkingLasers() {
    secretlayer = loadTemplate(*this, "laser");
    eng::Ref a = world().instantiate(secretlayer, {-0.52f, 3.454f});
    eng::Ref b = world().instantiate(secretlayer, {10.6f, 1.0f});
    b->setLocalRotation(b->localRotation() + 90.0f);
    b->setLocalScale({1.9f, 0.14f, 1});
    findTag("paper")->setPosition(eng::Vec2{16.48f, 5.49f});
    b->setActive(false);
    a->setActive(false);
    startSequence(blinkLaser(b, a));
    // Faint beams that warn of each laser a moment before blinkLaser switches it on.
    eng::Ref cue = loadTemplate(*this, "lasercue");
    if (!cue) return;
    eng::Ref cueA = world().instantiate(cue, {-0.52f, 3.454f});
    eng::Ref cueB = world().instantiate(cue, {10.6f, 1.0f});
    cueB->setLocalRotation(cueB->localRotation() + 90.0f);
    cueB->setLocalScale({1.9f, 0.14f, 1});
    if (auto* c = cueA->get<LaserCue>()) c->onAt = {3.0f, 4.3f};
    if (auto* c = cueB->get<LaserCue>()) c->onAt = {2.0f, 4.3f};
}

void GameManager::buildFakeEnding() {
    secretlayer = loadTemplate(*this, "secretlayer");
    tempmap = loadTemplate(*this, "bg1");
    world().instantiate(tempmap, {0, 0})->setLocalScale({5, 5, 0});
    eng::Ref strip = world().instantiate(secretlayer, {0, -7.49f});
    strip->setLocalScale({12, 1, 1});
    boxCollider2D(strip).isTrigger = false;
    findTag("player")->setPosition(eng::Vec3{-33.66f, 0.61f, 0});
    eng::Ref exit = world().instantiate(find("levelclear"), gameObject().position().xy());
    exit->setLocalScale({0.09f, 12, 0});
    exit->setPosition(eng::Vec2{22.13f, -8.03f});
    removePaper(*this);
    findTag("BackGround")->child(0)->child(0)->setActive(false);
}

void GameManager::moveRedButtonAside() {
    removePaper(*this);
    find("Red Button")->setLocalPosition({-3.700003f, 1.078334f, 0});
    find("redbuttonpressed")->setLocalPosition({-3.7f, 0.98f, 0});
    secretlayer = find("Red Button");
    door2 = find("Red Button");
}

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
    world().instantiate(secretlayer, {-8.0f, -4.14f});
    world().instantiate(door, {17.66f, 4.26f});
}

void GameManager::addTower() {
    backgroundmap = loadTemplate(*this, "bg3");
    world().instantiate(backgroundmap, {15.1f, 0});
    mainCamera(*this).orthographicSize = 15;
}

void GameManager::showEnding() {
    secretlayer = find("EndingText");
    secretlayer->setActive(true);
    removePaper(*this);
    backgroundmap = loadTemplate(*this, "bg4");
    world().instantiate(backgroundmap, {0, 0});
}

}  // namespace game
