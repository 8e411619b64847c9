/*
 * Enters the game's levels in a harness and compares the title and hint labels with fixed texts.
 * One test walks a table of levels 1 to 30; another writes counters and the player's x, then asks
 * for the titles that depend on them. The last follows what a hint changes besides its text: the
 * current level, the skip button and, once closed, the door and the clock. A hint belongs to the
 * level the game is on, while a title is refreshed for the level number passed in.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/ui/label.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

struct Row {
    int level;
    const char* title;
    const char* hint;
};

// Titles and hints exactly as the game shows them; live titles start from a fresh level.
const Row kRows[] = {
    {1, "1. Plain And Easy", "What? Are you kidding? just collect paper & go!"},
    {2, "2. Save Jumps", "You can do 3 jumps only"},
    {3, "3. Don't Trust Your Eyes", "Just Pass the Level"},
    {4, "4. Try Harder!", "Collect Papers almost 4 times, without dying"},
    {5, "5. Not Every Way Is Correct.", "Change your way"},
    {6, "6. Find The Hidden Paper", "Paper behind grass"},
    {7, "7. Adjust Your Self", "Left = Go Right, Right = Go Left"},
    {8, "8. Mirror", "Just a mirror, Go Slowly"},
    {9, "9. Avail The Opportunity", "don't touch it, just go"},
    {10, "10. Moon", "You are in Moon"},
    {11, "11. What you need, a paper?", "Just Touch the paper"},
    {12, "12. Jump 10 times", "Press skip Level Button"},
    {13, "13. Back.", "Sometimes Hardware Function can skip this level"},
    {14, "14. It's not a bug.", "Press Pause Then Play"},
    {15, "15. Just do it.", "These are just image, except top & buttom"},
    {16, "16. Stuck In Time.", "Just Reach Correct way, then pause"},
    {17, "17. Wierd Door", "Trust your self there is invisible block"},
    {18, "18. Make It Balance\t 0 = 0 = 0", "Math Lovers Can Do This."},
    {19, "19. Pause", "Press Pause"},
    {20, "20. Zoom in", "Go Paitiently"},
    {21, "21. What Can Be Possible?", "Find Right Button Then Move"},
    {22, "22. Use Hint or Mind.", "What? Just Press X & Go"},
    {23, "23. So Far But Be careful", "Maybe Jumps Can Help You."},
    {24, "24. Something Can Help You", "Block can help you."},
    {25, "THE END.. Thanks For Playing :)", "It not ending here."},
    {26, "26. Press The Button", "Change Your View"},
    {27, "27. Make Your Own Way & Don't Forget", "Pause Back & Play"},
    {28, "28. Save Your Soul", "You can't Save your soul"},
    {29, "29. Is Now Or Never! LAST HOPE!", "Is Now Or Never!\nGood Luck!"},
    {30, "Happy Ending", "Thanks For Playing My Game! :)\nGive Feedback & Bye! :)"},
};

TEST(TitlesAndHints, EveryLevelShowsItsTitleAndHint) {
    GameHarness g;
    for (const Row& r : kRows) {
        // Adds the level number to a failure message, since the checks below sit on the same lines
        // for all thirty rows.
        SCOPED_TRACE(r.level);
        g.enterLevel(r.level);
        EXPECT_EQ(g.title(), r.title);
        // Asking for a hint can change the current level, as 12 does, so the title is read first
        // and the next pass enters its own level afresh.
        g.gm().UpdateHintText();
        EXPECT_EQ(g.text("HintText"), r.hint);
    }
}

TEST(TitlesAndHints, LiveTitlesFollowTheirValues) {
    GameHarness g;
    g.enterLevel(12);
    GameManager& gm = g.gm();
    // The counts sit on both sides of each switch: 9 keeps the plain title, 10 to 13 give the
    // second text, 14 the third. A negative count gives the third text as well.
    const std::pair<int, const char*> jumps[] = {{9, "12. Jump 10 times"},
                                                 {10, "12.You didn't notice something."},
                                                 {13, "12.You didn't notice something."},
                                                 {14, "12.There is a hidden button"},
                                                 {-1, "12.There is a hidden button"}};
    for (auto [n, text] : jumps) {
        gm.jumpcounts = n;
        gm.UpdateLevelText(12);
        EXPECT_EQ(g.title(), text) << n;
    }
    gm.leftcount = 2;
    gm.jumpcounts = 3;
    gm.rightcount = 2;
    // The game is still on level 12; the number passed in picks the title. The jump count is
    // printed in the middle, so 2, 3 and 2 read "2 = 3 = 2".
    gm.UpdateLevelText(18);
    EXPECT_EQ(g.title(), "18. Make It Balance\t 2 = 3 = 2");

    // Here the text follows the player's x. It changes between 0.24 and 0.25, and 7.0 still gives
    // the "Stop Dude" text while 7.01 is back to "Ok Just Watch".
    const std::pair<float, const char*> xs[] = {
        {0.24f, "THE END.. Thanks For Playing :)"},
        {0.25f, "Ok Just Watch... >:}"},
        {7.0f, "Wait What? Where Are You Going? :/ Stop Dude."},
        {7.01f, "Ok Just Watch... >:}"}};
    for (auto [x, text] : xs) {
        g.findTag("player")->setPosition(eng::Vec2{x, 0});
        gm.UpdateLevelText(25);
        EXPECT_EQ(g.title(), text) << x;
    }
    // Numbers just outside 1 to 30 must leave the label alone, so it still holds the text from the
    // last pass, at x 7.01.
    gm.UpdateLevelText(0);
    gm.UpdateLevelText(31);
    EXPECT_EQ(g.title(), "Ok Just Watch... >:}");
}

TEST(TitlesAndHints, HintEffects) {
    GameHarness g;
    // Level 12: the hint lowers the level by two, once; a skip then stores 11.
    g.enterLevel(12);
    g.gm().hintButton();
    EXPECT_EQ(g.text("HintText"), "Press skip Level Button");
    EXPECT_EQ(g.gm().getCurrentLevel(), 10);
    // The level is now 10, so this call shows level 10's hint and lowers nothing further.
    g.gm().UpdateHintText();
    EXPECT_EQ(g.text("HintText"), "You are in Moon");
    EXPECT_EQ(g.gm().getCurrentLevel(), 10);
    // Skipping from 10 stores 10 + 1 = 11, not 13.
    g.gm().SkipLevel();
    EXPECT_EQ(g.engine.prefs().getInt("levels"), 11);

    // Level 22: the hint hides the skip button; closing it opens the door and runs time again.
    g.enterLevel(22);
    g.gm().UpdateHintText();
    EXPECT_FALSE(g.find("SkipLevel").alive());
    // Stopped by hand, so that the 1.0 read after closing can come from closehint alone.
    g.engine.clock().timeScale = 0;
    g.gm().closehint();
    EXPECT_EQ(g.engine.clock().timeScale, 1.0f);
    EXPECT_FALSE(g.find("HintPanel").alive());
    EXPECT_TRUE(g.gm().animatorDoor->getBool("dooropen"));

    // Level 30: the hint removes the skip button at the end of the frame; again changes nothing.
    g.enterLevel(30);
    g.gm().UpdateHintText();
    EXPECT_TRUE(g.find("SkipLevel").alive());
    g.frames(1);
    EXPECT_FALSE(g.find("SkipLevel").alive());
    // The button is already gone here, so the call must cope without it and still write the text.
    g.gm().UpdateHintText();
    EXPECT_EQ(g.text("HintText"), "Thanks For Playing My Game! :)\nGive Feedback & Bye! :)");
}

}  // namespace
}  // namespace game::test
