#pragma once
#include <string>
#include <vector>

#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"
#include "game/level_ranges.hpp"

namespace eng {
class Label;
class Animator;
class Sprite;
}  // namespace eng

namespace game {

class AudioManager;

/// The hub of the game: the current level, scene and level start, the moves between levels and
/// scenes, and every per-level rule (set-up, reset, hazards, pause and switches, menu, sound).
class GameManager : public GameBehaviour {
    ENG_BEHAVIOUR(GameManager)
    static void reflect(eng::ClassBuilder<GameManager>& c);

    // The running scene's manager: spikes, the camera, the timer and the ad's reward reach it.
    static eng::Handle<GameManager> Instance;
    // A skip under way: read by the camera and by the timer, which outlives the scene.
    static bool isSkip;

    // Fields in declaration order; the public ones come from the scene data.
private:
    eng::Handle<AudioManager> audiomanager;
    int triesHere_ = 1;  // not scene data, not in the recorded state
    void tellHint(bool shown);

public:
    int jumpcounts = 0;
    int countstries = 0;
    int leftcount = 0;
    int rightcount = 0;
    bool ispressed = false;
    bool ispause = false;
    eng::Ref Player, Player2, Player3;
    eng::Handle<eng::Label> pt1, pt2, pt3;
    eng::Ref lch2;
    eng::Ref ch2ach;
    eng::Ref SlideLevelBackground;
    eng::Ref paper;
    eng::Ref papersprite;
    eng::Ref door;
    eng::Ref door2;
    eng::Ref door2button;
    eng::Handle<eng::Sprite> backgroundsprite;
    eng::Ref backgroundmap;
    eng::Ref tempmap;
    eng::Ref fakeSpike, spike;
    eng::Ref secretlayer;
    eng::Ref hiddenbutton;
    std::vector<eng::Ref> level_Ui_Buttons;
    eng::Ref pause_Button, resume_Button;
    eng::Ref black_panel;
    eng::Ref scrollDownPanel;
    eng::Ref hintPanel;
    eng::Ref erasepanel;
    eng::Handle<eng::Label> LevelTextUpdate;
    eng::Handle<eng::Label> hintText;
    eng::Handle<eng::Animator> animatorDoor;
    eng::Handle<eng::Animator> animatiorlevelslide;
    eng::Handle<eng::Animator> animatorMenuPanelSlide;
    eng::Handle<eng::Animator> mainmenuanim;
    bool enablecollide = false;

private:
    int CurrentLevel = 0;

public:
    bool disablebutton = false;

private:
    bool isshowingads = false;

public:
    // Engine handlers.
    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

    // Level flow.
    eng::Sequence NextLevel();
    void SkipLevel();
    void RestartLevel();
    void LoadLevel();
    void newGame();
    void mainMenu();
    void DoorOpenAnim();
    void LevelSlideAnim();
    int getCurrentLevel() const { return CurrentLevel; }

    // Titles and hints.
    void UpdateLevelText(int levelcode);
    void UpdateHintText();
    void hintButton();
    void closehint();

    // Level reset and paper respawn.
    void ResetObjectStats();
    // Tries of this level since it was loaded (each reset after a spike or a fall is one more):
    // only the hint's offer of a board's best run reads it.
    int triesHere() const { return triesHere_; }
    void SpawnPaper();

    // Timed hazards and scripted sequences.
    eng::Sequence spawnfakespike();
    eng::Sequence blinkLaser(eng::Ref t, eng::Ref t2);
    void spawnspike();
    void Flash();
    void spawnwall(eng::Vec2 pos);
    eng::Sequence destroyplayer();
    eng::Sequence nnextlevel();

    // Pause, resume and level switches.
    void pauseGame();
    void resumeGame();
    void dooor();
    void seconddoor();
    void pressredbutton();
    void UpdateRedButton();
    void leftButton();
    void rightButton();
    void checkeq();

    // Menu, options and skins.
    void updateskintxt();
    void skin1();
    void skin2();
    void skin3();
    void donateButton();
    void backmenu();
    void Options();
    void BackOption();
    void OpenErase();
    void CloseEraseButton();
    void eraseData();
    void instaFollow();
    void ShowBoard();

    // Sound and music switches.
    void muteSound();
    void muteMusic();
    void checkaudio();
    void setSoundColor();
    void menuMusicbutton();
    void menuSoundbutton();
    void updatesoundtext();
    void setMusicColor();

private:
    void StartGame();
    void spawnPlayer();
    void UpdateLevelObjects();
    void showPanelControls();  // the pause panel's controls this level uses
    void placeTitle();         // where the title sits this level
    // The longer rows of UpdateLevelObjects, one per level trick (level_setup.cpp).
    void addSecondDoor();           // 17
    void letResumeMoveRight();      // 21
    void openSecretLayer();         // 23
    void addBlinkingLasers();       // 24
    void buildFakeEnding();         // 25
    void moveRedButtonAside();      // 27
    void clearFlashAndRedButton();  // 28, 29
    void addStairsAndGrave();       // 28
    void addTower();                // 29
    void showEnding();              // 30
    void clickSound();              // every button operation starts with the click
    eng::Sequence pause();
    eng::Sequence disableblackpanel();
};

}  // namespace game
