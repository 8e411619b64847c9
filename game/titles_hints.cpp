// Level titles and hints; several of them are the trick of their level.
#include <string>
#include <string_view>

#include "common/engine_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/base/sdk/game_services.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/label.hpp"
#include "game/game_manager.hpp"
#include "menu/feel_sounds.hpp"

namespace game {

// On level 20 the title takes over the layout of the scene object TitleLow; on other levels
// nothing is touched. If the title, TitleLow or either of their rects is absent, it returns before
// copying, so the title is not left half moved.
void GameManager::placeTitle() {
    switch (CurrentLevel) {
        case 20: {
            // The scene keeps the place: low on the screen, where the zoomed view stays clear.
            eng::Ref low = find("TitleLow");
            if (!LevelTextUpdate) return;
            eng::GameObject& title = LevelTextUpdate->gameObject();
            auto* to = title.get<eng::UiRect>();
            auto* from = low ? low->get<eng::UiRect>() : nullptr;
            if (!to || !from) return;
            to->anchor = from->anchor;
            to->pivot = from->pivot;
            to->size = from->size;
            title.setLocalPosition(low->localPosition());
            LevelTextUpdate->align = eng::HAlign::Left;
            break;
        }
        default: break;
    }
}

// Picks the title for levelcode and writes it to LevelTextUpdate, which must be set. The titles of
// 12, 18 and 25 depend on counters or on the player's position, so they follow a change only when
// this is called again.
void GameManager::UpdateLevelText(int levelcode) {
    const char* title = nullptr;
    // Holds the text built for level 18. It is declared outside the switch because title points
    // into it until the assignment at the end.
    std::string live;
    switch (levelcode) {
        case 1: title = "1. Plain And Easy"; break;
        case 2: title = "2. Save Jumps"; break;
        case 3: title = "3. Don't Trust Your Eyes"; break;
        case 4: title = "4. Try Harder!"; break;
        case 5: title = "5. Not Every Way Is Correct."; break;
        case 6: title = "6. Find The Hidden Paper"; break;
        case 7: title = "7. Adjust Your Self"; break;
        case 8: title = "8. Mirror"; break;
        case 9: title = "9. Avail The Opportunity"; break;
        case 10: title = "10. Moon"; break;
        case 11: title = "11. What you need, a paper?"; break;
        case 12:
            // With 9 jumps the title still asks for 10, with 10 to 13 it says something was
            // missed, and from 14 on it names the hidden button.
            if (jumpcounts >= 0 && jumpcounts <= 9)
                title = "12. Jump 10 times";
            else if (jumpcounts >= 10 && jumpcounts <= 13)
                title = "12.You didn't notice something.";
            else
                title = "12.There is a hidden button";
            break;
        case 13: title = "13. Back."; break;
        case 14: title = "14. It's not a bug."; break;
        case 15: title = "15. Just do it."; break;
        case 16: title = "16. Stuck In Time."; break;
        case 17: title = "17. Wierd Door"; break;
        case 18:
            // jumpcounts is the middle term here: with 2 on the left, 3 in the middle and 4 on the
            // right the title ends in 2 = 3 = 4.
            live = "18. Make It Balance\t " + std::to_string(leftcount) + " = " +
                   std::to_string(jumpcounts) + " = " + std::to_string(rightcount);
            title = live.c_str();
            break;
        case 19: title = "19. Pause"; break;
        case 20: title = "20. Zoom in"; break;
        case 21: title = "21. What Can Be Possible?"; break;
        case 22: title = "22. Use Hint or Mind."; break;
        case 23: title = "23. So Far But Be careful"; break;
        case 24: title = "24. Something Can Help You"; break;
        case 25: {
            // The player's x chooses the title: 0 shows the ending, 7 still shows the question,
            // and 8 shows the last one.
            float x = findTag("player")->position().x;
            if (x < 0.25f)
                title = "THE END.. Thanks For Playing :)";
            else if (x > 0.25f && x <= 7.0f)
                title = "Wait What? Where Are You Going? :/ Stop Dude.";
            else
                title = "Ok Just Watch... >:}";
            // The fake ending turns: heard as the title gives the game away.
            if (LevelTextUpdate->text.starts_with("THE END") &&
                !std::string_view(title).starts_with("THE END"))
                playFeel(engine(), Feel::Trick);
            break;
        }
        case 26: title = "26. Press The Button"; break;
        case 27: title = "27. Make Your Own Way & Don't Forget"; break;
        case 28: title = "28. Save Your Soul"; break;
        case 29: title = "29. Is Now Or Never! LAST HOPE!"; break;
        case 30: title = "Happy Ending"; break;
        default: return;  // not a level: the title stays as it is
    }
    // Level 25 compares its new title with the text still standing here, so the assignment has to
    // come after the switch. Once THE END has been replaced, later calls find no such change and
    // the trick sound is not repeated.
    LevelTextUpdate->text = title;
}

// Opens the hint panel and writes the hint for CurrentLevel. Cases that set hint share the write
// at the end; 12 and 30 write the label themselves and return.
void GameManager::UpdateHintText() {
    // The panel first: the hint label inside it is found by name, and lookups see active objects
    // only.
    hintPanel->setActive(true);
    hintText = &need<eng::Label>(find("HintText"));
    const char* hint = nullptr;
    switch (CurrentLevel) {
        case 1: hint = "What? Are you kidding? just collect paper & go!"; break;
        case 2: hint = "You can do 3 jumps only"; break;
        case 3: hint = "Just Pass the Level"; break;
        case 4: hint = "Collect Papers almost 4 times, without dying"; break;
        case 5: hint = "Change your way"; break;
        case 6: hint = "Paper behind grass"; break;
        case 7: hint = "Left = Go Right, Right = Go Left"; break;
        case 8: hint = "Just a mirror, Go Slowly"; break;
        case 9: hint = "don't touch it, just go"; break;
        case 10: hint = "You are in Moon"; break;
        case 11: hint = "Just Touch the paper"; break;
        case 12:
            hintText->text = "Press skip Level Button";
            // Opening this hint moves the level from 12 to 10. Whatever reads CurrentLevel
            // afterwards sees 10: tellHint reports it, and another call here would show level 10's
            // hint.
            CurrentLevel -= 2;
            return;
        case 13: hint = "Sometimes Hardware Function can skip this level"; break;
        case 14: hint = "Press Pause Then Play"; break;
        case 15: hint = "These are just image, except top & buttom"; break;
        case 16: hint = "Just Reach Correct way, then pause"; break;
        case 17: hint = "Trust your self there is invisible block"; break;
        case 18: hint = "Math Lovers Can Do This."; break;
        case 19: hint = "Press Pause"; break;
        case 20: hint = "Go Paitiently"; break;
        case 21: hint = "Find Right Button Then Move"; break;
        case 22:
            // Lookups find active objects only, so when the hint is opened again the hidden button
            // is not found and the test skips it.
            if (eng::Ref skip = find("SkipLevel")) skip->setActive(false);
            hint = "What? Just Press X & Go";
            break;
        case 23: hint = "Maybe Jumps Can Help You."; break;
        case 24: hint = "Block can help you."; break;
        case 25: hint = "It not ending here."; break;
        case 26: hint = "Change Your View"; break;
        case 27: hint = "Pause Back & Play"; break;
        case 28: hint = "You can't Save your soul"; break;
        case 29: hint = "Is Now Or Never!\nGood Luck!"; break;
        case 30:
            hintText->text = "Thanks For Playing My Game! :)\nGive Feedback & Bye! :)";
            // Level 22 just hides this button; here it is removed, at the end of the frame, so it
            // still exists while the current one finishes.
            if (eng::Ref skip = find("SkipLevel")) world().destroyAtFrameEnd(skip);
            return;
        default: return;  // not a level: the panel stays open with its old text
    }
    hintText->text = hint;
}

// The text comes before the report, since UpdateHintText may change CurrentLevel and tellHint
// passes on the value it finds.
void GameManager::hintButton() {
    clickSound();
    UpdateHintText();
    tellHint(true);
}

// The game services hear of the hint (an online board may offer its best run in the panel);
// nothing in the game depends on what they do.
void GameManager::tellHint(bool shown) {
    if (!engine().hasSdks()) return;
    eng::sdk::GameServices& services = engine().sdks().gameServices();
    if (shown)
        services.hintShown(CurrentLevel, triesHere_, hintPanel->name());
    else
        services.hintClosed();
}

void GameManager::closehint() {
    switch (CurrentLevel) {
        case 22: animatorDoor->setBool("dooropen", true); break;  // its hint is its answer
        default: break;
    }
    // Sets normal speed outright instead of restoring an earlier value, so any other time scale in
    // force before the hint closes is lost.
    clock().timeScale = 1;
    hintPanel->setActive(false);
    tellHint(false);
}

}  // namespace game
