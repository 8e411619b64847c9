// The game manager's life and the moves between levels and scenes.
#include <string>

#include "common/engine_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/label.hpp"
#include "game/game_manager.hpp"
#include "menu/audio_manager.hpp"
#include "menu/feel_sounds.hpp"
#include "services/ad_manager.hpp"
#include "services/play_service.hpp"

namespace game {

eng::Handle<GameManager> GameManager::Instance;
bool GameManager::isSkip = false;

namespace {
constexpr eng::Vec2 kPlayerStart{-17.29f, 0.0f};
constexpr eng::Vec2 kPaperStart{0.05f, 3.01f};
}  // namespace

// A new manager replaces the one before it. The old one is destroyed first and Instance is set
// last, so the old manager's onDestroy cannot clear the new pointer.
void GameManager::onCreate() {
    clock().sleepTimeout = -1;
    clock().targetFrameRate = 60;
    if (GameManager* old = Instance.get(); old && old != this) world().destroyNow(old->object());
    Instance = this;
}

// Clears Instance only when it still points here; a manager that has already been replaced must
// leave its successor's entry alone.
void GameManager::onDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

// Scene 0 gets the menu's set-up and scene 1 the map for the stored level. StartGame comes last
// because it relies on CurrentLevel and the handles filled here.
void GameManager::onStart() {
    audiomanager = handleOf<AudioManager>(find("AudioManager"));
    if (AdManager::Instance)
        AdManager::Instance->onRewardFinished = [] { Instance->UpdateHintText(); };
    if (activeScene() == 0) {
        clock().timeScale = 1;
        updateskintxt();
        menuMusicbutton();
        menuSoundbutton();
        mainmenuanim = &need<eng::Animator>(find("Panel"));
        // In the menu scene door and door2 hold panels, not doors.
        door = find("Panel");
        door2 = find("Option Panel");
        door2->setActive(false);
        if (prefs().getInt("ch2", 0) == 1) lch2->setActive(false);
    }
    isSkip = false;
    need<eng::Camera>(findTag("MainCamera")).orthographicSize = 12;
    // A missing or zero level becomes 1, which is also how newGame gets back to the first level
    // after deleting the key.
    if (prefs().getInt("levels", 0) == 0) prefs().setInt("levels", 1);
    CurrentLevel = playableLevel(prefs().getInt("levels", 0));
    if (activeScene() == 1) {
        if (onFirstMap(CurrentLevel)) {
            eng::Ref background = engine().resources().load("BackGround");
            world().instantiate(background, {0, 0});
            backgroundmap = background;
            SlideLevelBackground = find("LevelTransistion");
            door = find("Door");
            // Both animators are filled only for first-map levels, so LevelSlideAnim must not be
            // called on other levels.
            animatiorlevelslide = &need<eng::Animator>(findTag("levelslide"));
            animatorDoor = &need<eng::Animator>(findTag("door"));
        } else if (onSecondMap(CurrentLevel)) {
            eng::Ref background = engine().resources().load("bg2");
            world().instantiate(background, {0, 0});
            backgroundmap = background;
        }
    }
    logInfo(std::to_string(CurrentLevel));
    StartGame();
}

// Scenes from 1 up are set up for play. The character, the title label and the paper are in place
// before UpdateLevelObjects applies the level's own rules.
void GameManager::StartGame() {
    if (activeScene() >= 1) {
        PlayService::AddScoreToLeaderBoard(PlayService::leaderboardId(),
                                           static_cast<long long>(CurrentLevel));
        AdManager::Instance->showBanner();
        isshowingads = true;
        spawnPlayer();
        checkaudio();
        setSoundColor();
        animatorMenuPanelSlide = &need<eng::Animator>(find("Panel2"));
        jumpcounts = 0;
        black_panel->setActive(false);
        LevelTextUpdate = &need<eng::Label>(find("GameLevelText"));
        UpdateLevelText(playableLevel(prefs().getInt("levels", 0)));
        world().instantiate(paper, kPaperStart);
        UpdateLevelObjects();
        showPanelControls();
        placeTitle();
    } else if (isshowingads) {
        // Only a manager that showed the banner itself hides it again.
        AdManager::Instance->hidebanner();
    }
}

void GameManager::spawnPlayer() {
    eng::Ref skin;
    switch (prefs().getInt("playerskin", 0)) {
        case 0: skin = Player; break;
        case 1: skin = Player2; break;
        case 2: skin = Player3; break;
        default: return;  // an unknown skin makes no character
    }
    world().instantiate(skin, kPlayerStart);
}

// Moves on by one level, stopping at kLastLevel, and reloads scene 1 after 1 second, or 1.5 when
// the new level is on the first map. CurrentLevel is already the new level in every test below.
eng::Sequence GameManager::NextLevel() {
    // Compared before adding: a stored level may be anything up to INT_MAX.
    CurrentLevel = CurrentLevel >= kLastLevel ? kLastLevel : CurrentLevel + 1;
    logInfo("skipcall");
    switch (CurrentLevel) {
        case 3: world().destroyAtFrameEnd(findTag("paper")); break;  // level 3's decoy paper
        default: break;
    }
    LevelTextUpdate->gameObject().setActive(false);
    // The reloaded scene's manager learns its level only from this stored value, so it must be
    // written before the scene request.
    prefs().setInt("levels", CurrentLevel);
    co_await eng::Wait{1.0f};
    if (onFirstMap(CurrentLevel)) co_await eng::Wait{0.5f};  // the level slide
    engine().requestScene(1);
}

// Everything here up to NextLevel still sees the level being left. isSkip stays true until the
// next manager's onStart clears it.
void GameManager::SkipLevel() {
    switch (CurrentLevel) {
        case kLastLevel: find("SkipLevel")->setActive(false); break;
        default: break;
    }
    isSkip = true;
    world().destroyAtFrameEnd(findTag("player"));
    hiddenbutton->setActive(false);
    if (hintPanel->activeInHierarchy()) {
        hintPanel->setActive(false);
        tellHint(false);
    }
    switch (CurrentLevel) {
        case 17:  // skipped behind the second door: the first map comes back
            // tempmap can be empty, so get() is tested before the map is used.
            if (tempmap.get() && tempmap->activeInHierarchy()) {
                tempmap->setActive(false);
                backgroundmap->setActive(true);
            }
            break;
        default: break;
    }
    // Normal speed is restored before the slide and NextLevel's waits start, whatever time scale
    // was in force.
    clock().timeScale = 1;
    if (onFirstMap(CurrentLevel)) LevelSlideAnim();
    startSequence(NextLevel());
}

// Reloading is the whole restart: the new manager reads the level from the preferences again.
void GameManager::RestartLevel() {
    engine().requestScene(activeScene());
}

void GameManager::LoadLevel() {
    clickSound();
    engine().requestScene(1);
    logInfo(std::to_string(CurrentLevel));
}

// Only the level key is deleted, so other preferences, such as the chosen skin, survive a new
// game.
void GameManager::newGame() {
    prefs().deleteKey("levels");
    engine().requestScene(1);
}

void GameManager::mainMenu() {
    engine().requestScene(0);
}

void GameManager::DoorOpenAnim() {
    // The flag is tested before it is set, so repeated calls while the door is open play the sound
    // once.
    if (!animatorDoor->getBool("dooropen")) playFeel(engine(), Feel::Door);
    animatorDoor->setBool("dooropen", true);
}

void GameManager::LevelSlideAnim() {
    animatiorlevelslide->setTrigger("SlideLevel");
}

// Level 18 is the only one checked on every frame here.
void GameManager::onUpdate() {
    switch (CurrentLevel) {
        case 18: checkeq(); break;
        default: break;
    }
}

// Needs audiomanager, which onStart fills, so no button operation may run before that.
void GameManager::clickSound() {
    audiomanager->playerSound("uiclick", 1.0f);
}

}  // namespace game
