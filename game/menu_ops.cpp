// The main menu: panels, options, skins, erasing saved data, the follow link, the leaderboard.
#include <string>
#include <vector>

#include "common/engine_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/label.hpp"
#include "game/game_manager.hpp"
#include "menu/audio_manager.hpp"
#include "services/play_service.hpp"

namespace game {

namespace {
// The maker's profile page, a build setting.
#ifndef PAPERDOOR_FOLLOW_LINK
#define PAPERDOOR_FOLLOW_LINK "https://paperdoor.example/follow"
#endif
}  // namespace

// The stored number picks the label: 0, 1 and 2 stand for pt1, pt2 and pt3, so a stored 2 marks
// pt3. With nothing stored the default is 0, and the first skin shows as selected.
void GameManager::updateskintxt() {
    switch (prefs().getInt("playerskin", 0)) {
        case 0: pt1->text = "Selected", pt2->text = "Select", pt3->text = "Select"; break;
        case 1: pt1->text = "Select", pt2->text = "Selected", pt3->text = "Select"; break;
        case 2: pt1->text = "Select", pt2->text = "Select", pt3->text = "Selected"; break;
        default: break;  // an unknown skin leaves the labels as they are
    }
}

void GameManager::skin1() {
    clickSound();
    pt1->text = "Selected";
    pt2->text = "Select";
    pt3->text = "Select";
    // The stored number is one less than the one in the method's name; updateskintxt relies on
    // that same mapping to restore the labels.
    prefs().setInt("playerskin", 0);
}

void GameManager::skin2() {
    clickSound();
    pt1->text = "Select";
    pt2->text = "Selected";
    pt3->text = "Select";
    prefs().setInt("playerskin", 1);
}

void GameManager::skin3() {
    clickSound();
    prefs().setInt("playerskin", 2);
    pt1->text = "Select";
    pt2->text = "Select";
    pt3->text = "Selected";
    logInfo("tttt3");
}

void GameManager::donateButton() {
    clickSound();
    mainmenuanim->setBool("donateslide", true);
}

void GameManager::backmenu() {
    clickSound();
    mainmenuanim->setBool("donateslide", false);
}

// Swaps door for door2, so one goes off as the other comes on; BackOption does the reverse.
void GameManager::Options() {
    clickSound();
    door->setActive(false);
    door2->setActive(true);
}

void GameManager::BackOption() {
    clickSound();
    door->setActive(true);
    door2->setActive(false);
}

void GameManager::OpenErase() {
    clickSound();
    erasepanel->setActive(true);
}

void GameManager::CloseEraseButton() {
    clickSound();
    erasepanel->setActive(false);
}

void GameManager::eraseData() {
    clickSound();
    lch2->setActive(true);
    erasepanel->setActive(false);
    for (const char* key : {"ismusicmute", "ismute", "levels", "playerskin", "ch2"})
        prefs().deleteKey(key);
    // Then everything else the game keeps, as the dialog says: best times, the run, keys, the
    // comfort and control settings, the window's place.
    std::vector<std::string> rest;
    for (const auto& [key, value] : prefs().values()) rest.push_back(key);
    for (const std::string& key : rest) prefs().deleteKey(key);
    input().bindings().resetAll();
    updateskintxt();
}

void GameManager::instaFollow() {
    clickSound();
    // openLink may be unset; the tap then gives only its click.
    if (engine().services().openLink) engine().services().openLink(PAPERDOOR_FOLLOW_LINK);
}

void GameManager::ShowBoard() {
    PlayService::ShowLeaderBoardUI();
}

}  // namespace game
