// Pause and resume with their per-level rules, and the switches of levels 17, 18, 26 and 27.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/label.hpp"
#include "menu/audio_manager.hpp"
#include "menu/feel_sounds.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

// Reads the animator's flag and not the panel's place on screen, so the answer changes as soon as
// pauseGame or resumeGame returns, before any frame has run.
bool panelDown(GameHarness& g) {
    return g.gm().animatorMenuPanelSlide->getBool("PanelSlideDown");
}
bool overlay(GameHarness& g) {
    return g.gm().black_panel->activeSelf();
}
float timeScale(GameHarness& g) {
    return g.engine.clock().timeScale;
}
bool colliderOn(eng::Ref o) {
    return o->get<eng::Collider2D>()->enabled();
}
bool spriteOn(eng::Ref o) {
    return o->get<eng::Sprite>()->enabled();
}
bool doorOpen(GameHarness& g) {
    return g.gm().animatorDoor->getBool("dooropen");
}

// Sound effects played since the last call (music and the level's own event sounds aside),
// each asked for at full volume: heard at the effect player's own level.
std::vector<std::string> sounds(GameHarness& g) {
    eng::SilentBackend& audio = *g.system<eng::AudioSystem>().silentBackend();
    // The expected volume is read from the effect player's own source instead of being written
    // here as a number, so the check follows whatever volume that source has.
    const float level = AudioManager::Instance->gameObject().get<eng::AudioSource>()->volume;
    std::vector<std::string> out;
    for (const eng::PlayedClip& p : audio.played()) {
        if (p.loop || game::isFeelClip(p.clip)) continue;
        EXPECT_FLOAT_EQ(p.volume, level) << p.clip;
        out.push_back(p.clip);
    }
    // Emptying the record makes each call cover only what came after the one before. That is why
    // tests call sounds(g) and drop the result: it discards what entering the level or an earlier
    // step played.
    audio.clearPlayed();
    return out;
}
using Clips = std::vector<std::string>;

// Looks through all the lines the log still holds and stops at the first error. A test that cares
// only about errors from one step on has to clear the log just before that step.
bool noErrors() {
    for (const eng::LogLine& line : eng::Log::instance().lines())
        if (line.level == eng::LogLevel::Error) {
            ADD_FAILURE() << line.text;
            return false;
        }
    return true;
}

// The four floors have to switch together. With three on and one off the count is 3, so the
// expectation fails and the result is false; only a count of 4 reads as solid.
bool floorsSolid(GameHarness& g) {
    int on = 0;
    for (const char* tag : {"ground2", "ground3", "ground4", "ground5"})
        on += colliderOn(g.findTag(tag));
    EXPECT_TRUE(on == 0 || on == 4) << on << " of the four floors on";
    return on == 4;
}

TEST(Pause, PlainLevelsShowThePanelAndKeepRunning) {
    GameHarness g;
    for (int level : {1, 5, 13, 15, 17, 22, 26, 28, 30}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        sounds(g);
        g.gm().pauseGame();
        EXPECT_EQ(sounds(g), Clips{"click"});
        EXPECT_TRUE(overlay(g));
        EXPECT_TRUE(panelDown(g));
        // The panel must not stop the game here: one second of frames still has to move the game
        // clock by one second, within a millisecond.
        double t0 = g.engine.clock().time();
        g.seconds(1);
        EXPECT_FLOAT_EQ(timeScale(g), 1);
        EXPECT_NEAR(g.engine.clock().time() - t0, 1.0, 1e-3);
        EXPECT_FALSE(g.gm().ispause);

        g.gm().resumeGame();
        EXPECT_EQ(sounds(g), Clips{"click"});
        EXPECT_FALSE(panelDown(g));
        // The two waits bracket the delay: at 0.3 s the overlay must still be there, at 0.4 s it
        // must be gone.
        g.seconds(0.3f);
        EXPECT_TRUE(overlay(g));  // the overlay goes 0.35 s after the resume
        g.seconds(0.1f);
        EXPECT_FALSE(overlay(g));
    }
}

TEST(Pause, ResumeHidesTheOverlayEvenWhenPausedAgain) {
    GameHarness g;
    g.enterLevel(1);
    g.gm().pauseGame();
    g.gm().resumeGame();
    g.seconds(0.2f);
    g.gm().pauseGame();
    // Counted from the resume, the second pause comes at 0.2 s and this wait ends at 0.4 s, past
    // the 0.35 s at which the overlay goes. The second pause does not call that off, so the panel
    // stays down with no overlay behind it.
    g.seconds(0.2f);
    EXPECT_FALSE(overlay(g));
    EXPECT_TRUE(panelDown(g));
}

TEST(Pause, Level14FloorsAreSolidWhilePaused) {
    GameHarness g;
    g.enterLevel(14);
    GameManager& gm = g.gm();
    ASSERT_FALSE(floorsSolid(g));

    gm.pauseGame();
    EXPECT_TRUE(floorsSolid(g));
    // The flag runs opposite to the floors: false while they are solid for the pause, true once
    // they let the character through again.
    EXPECT_FALSE(gm.enablecollide);
    // On this level the first pause brings only the panel; the overlay comes with the second pause
    // in a row.
    EXPECT_FALSE(overlay(g));
    EXPECT_TRUE(panelDown(g));

    gm.pauseGame();  // again, without a resume between
    EXPECT_TRUE(floorsSolid(g));
    EXPECT_TRUE(overlay(g));

    gm.resumeGame();
    EXPECT_FALSE(floorsSolid(g));
    EXPECT_TRUE(gm.enablecollide);

    // A second resume must leave everything as the first did. If it toggled the floors, they would
    // turn solid in a running game.
    gm.resumeGame();
    EXPECT_FALSE(floorsSolid(g));
    EXPECT_TRUE(gm.enablecollide);
    EXPECT_TRUE(noErrors());
}

// The bridge (ground2) lets the character drop through, unless the game is paused.
TEST(Pause, Level14BridgeCarriesOnlyWhilePaused) {
    // Each case gets its own harness, so the paused run cannot inherit the character's place or
    // the floor state from the run before.
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        GameHarness g;
        g.enterLevel(14);
        if (paused) g.gm().pauseGame();
        eng::Ref player = g.findTag("player");
        // Dropped from y = 1, the character has 0.6 s to come down. Paused, it comes to rest on
        // the bridge near -0.205, which also shows that physics keeps running during this pause;
        // otherwise it is already below -2.
        player->setPosition(eng::Vec2{-1, 1});
        g.seconds(0.6f);
        if (paused) {
            EXPECT_NEAR(player->position().y, -0.205f, 0.05f);
        } else {
            EXPECT_LT(player->position().y, -2.0f);
        }
    }
}

TEST(Pause, Level16PaperShowsOnlyWhilePaused) {
    GameHarness g;
    g.enterLevel(16);
    eng::Ref paper = g.findTag("paper");
    g.gm().pauseGame();
    EXPECT_TRUE(spriteOn(paper));
    EXPECT_TRUE(colliderOn(paper));
    g.gm().resumeGame();
    EXPECT_FALSE(spriteOn(paper));
    EXPECT_FALSE(colliderOn(paper));

    g.engine.world().destroyNow(paper);  // taken
    // Cleared after the paper is destroyed, so that only the pause and resume that have to do
    // without it can put an error in the log.
    eng::Log::instance().clear();
    g.gm().pauseGame();
    EXPECT_TRUE(overlay(g));
    g.gm().resumeGame();
    EXPECT_TRUE(noErrors());
}

TEST(Pause, Level18PauseFreezesHalfASecondLater) {
    GameHarness g;
    g.enterLevel(18);
    g.gm().pauseGame();
    // Checks at 0.45 s and 0.55 s bracket the half second. The later wait of a full second still
    // ends at time scale 0, so the harness does not measure its seconds by the stopped game clock.
    g.seconds(0.45f);
    EXPECT_FLOAT_EQ(timeScale(g), 1);
    g.seconds(0.1f);
    EXPECT_FLOAT_EQ(timeScale(g), 0);
    g.seconds(1);
    EXPECT_FLOAT_EQ(timeScale(g), 0);
    g.gm().resumeGame();
    EXPECT_FLOAT_EQ(timeScale(g), 1);
    EXPECT_FALSE(panelDown(g));

    // Resumed within the half second: the freeze still comes, with the panel away.
    g.gm().pauseGame();
    // The resume comes at 0.2 s and the last check at 0.6 s after the pause. The resume sets the
    // scale to 1 but does not cancel the pending freeze, which then arrives at 0.5 s.
    g.seconds(0.2f);
    g.gm().resumeGame();
    EXPECT_FLOAT_EQ(timeScale(g), 1);
    g.seconds(0.4f);
    EXPECT_FLOAT_EQ(timeScale(g), 0);
    EXPECT_FALSE(panelDown(g));
}

TEST(Pause, Level18BalanceOpensTheDoor) {
    GameHarness g;
    g.enterLevel(18);
    g.seconds(0.5f);  // standing on the floor
    const eng::Colour green{0, 1, 0, 1}, red{1, 0, 0, 1};
    GameManager& gm = g.gm();
    // With nothing pressed all three counts are 0, which already balances, so the level starts
    // green with the door open.
    EXPECT_EQ(gm.LevelTextUpdate->colour, green);
    EXPECT_TRUE(doorOpen(g));

    g.engine.input().setKey(eng::Key::Space, true);
    g.frames(1);
    g.engine.input().setKey(eng::Key::Space, false);
    g.frames(1);
    ASSERT_EQ(gm.jumpcounts, 1);
    // The middle number is the jump count, with the left and right button counts on either side.
    // One jump gives 0 = 1 = 0, which is out of balance and closes the door.
    EXPECT_EQ(g.title(), "18. Make It Balance\t 0 = 1 = 0");
    EXPECT_EQ(gm.LevelTextUpdate->colour, red);
    EXPECT_FALSE(doorOpen(g));

    sounds(g);
    gm.leftButton();
    EXPECT_EQ(gm.leftcount, 1);
    // Left alone makes 1 = 1 = 0, still unequal, so the text has to stay red until the right count
    // follows.
    g.frames(1);
    EXPECT_EQ(gm.LevelTextUpdate->colour, red);
    gm.rightButton();
    EXPECT_EQ(gm.rightcount, 1);
    EXPECT_TRUE(sounds(g).empty());
    EXPECT_FALSE(doorOpen(g));  // the check runs with the next frame
    g.frames(1);
    EXPECT_EQ(g.title(), "18. Make It Balance\t 1 = 1 = 1");
    EXPECT_EQ(gm.LevelTextUpdate->colour, green);
    EXPECT_TRUE(doorOpen(g));
}

TEST(Pause, CheckeqDoesNothingInTheMenu) {
    GameHarness g;  // starts in the menu
    g.engine.prefs().setInt("levels", 18);
    g.engine.requestScene(0);
    g.frames(2);
    // The level number comes from the saved progress even in the menu, so it reads 18 here with no
    // level 18 loaded. checkeq therefore cannot go by that number alone.
    ASSERT_EQ(g.gm().getCurrentLevel(), 18);
    eng::Log::instance().clear();
    // An unequal count gives checkeq something to react to if it did run its rule in the menu.
    g.gm().leftcount = 3;
    g.gm().checkeq();
    g.frames(5);
    EXPECT_TRUE(noErrors());
}

TEST(Pause, Level21ResumeKeepsThePanelDown) {
    GameHarness g;
    g.enterLevel(21);
    g.gm().pauseGame();
    EXPECT_FALSE(overlay(g));
    EXPECT_TRUE(panelDown(g));
    sounds(g);
    g.gm().resumeGame();
    EXPECT_EQ(sounds(g), Clips{"click"});
    EXPECT_TRUE(panelDown(g));
    // Longer than the 0.35 s after which other levels drop the overlay, so a late change to the
    // panel would show up here too.
    g.seconds(0.5f);
    EXPECT_TRUE(panelDown(g));
    EXPECT_FALSE(overlay(g));
}

TEST(Pause, Level27PauseFlag) {
    GameHarness g;
    g.enterLevel(27);
    GameManager& gm = g.gm();
    EXPECT_FALSE(gm.ispause);
    gm.pauseGame();
    EXPECT_TRUE(gm.ispause);
    // Pausing sets the flag and does not flip it: two pauses in a row leave it true, and two
    // resumes leave it false.
    gm.pauseGame();
    EXPECT_TRUE(gm.ispause);
    gm.resumeGame();
    EXPECT_FALSE(gm.ispause);
    gm.resumeGame();
    EXPECT_FALSE(gm.ispause);
}

TEST(Pause, Level17DoorSwitchesMaps) {
    GameHarness g;
    g.enterLevel(17);
    g.seconds(0.5f);
    GameManager& gm = g.gm();
    // Both references are taken before the switch and kept, so the door can still be examined
    // after its collider and sprite are turned off.
    eng::Ref second = g.findTag("door2");
    eng::Ref player = g.findTag("player");
    sounds(g);

    gm.dooor();
    EXPECT_EQ(sounds(g), Clips{"click"});
    EXPECT_NEAR(player->position().x, -15, 1e-3f);
    EXPECT_NEAR(player->position().y, -2.48f, 1e-3f);
    // The tag no longer finds the first map once it is switched off, so the next line asks the
    // manager's own reference.
    EXPECT_FALSE(g.findTag("BackGround"));
    EXPECT_FALSE(gm.backgroundmap->activeSelf());
    EXPECT_FALSE(colliderOn(second));
    EXPECT_FALSE(spriteOn(second));
    EXPECT_TRUE(gm.tempmap->activeSelf());

    g.seconds(0.5f);
    // Switching back restores the first map and the second door but must not move the character,
    // unlike the first switch, which put it at x = -15. The place is read after the wait, just
    // before the call.
    eng::Vec3 before = player->position();
    gm.dooor();
    EXPECT_EQ(sounds(g), Clips{"click"});
    EXPECT_EQ(player->position(), before);
    EXPECT_TRUE(colliderOn(second));
    EXPECT_TRUE(spriteOn(second));
    EXPECT_TRUE(gm.backgroundmap->activeSelf());
    EXPECT_FALSE(gm.tempmap->activeSelf());
}

TEST(Pause, SecondDoorAdvancesOnlyLevels26And27) {
    GameHarness g;
    for (int level : {1, 17, 26, 27}) {
        SCOPED_TRACE(level);
        bool advances = level == 26 || level == 27;
        g.enterLevel(level);
        GameManager& gm = g.gm();
        // Held separately because on levels 26 and 27 the button is destroyed, and the reference
        // is then asked whether it is still alive.
        eng::Ref button = gm.door2button;
        eng::Animator& slide = *g.findTag("levelslide")->get<eng::Animator>();
        sounds(g);
        eng::Log::instance().clear();
        gm.seconddoor();
        EXPECT_TRUE(gm.disablebutton);
        EXPECT_EQ(sounds(g), Clips{"click"});
        EXPECT_EQ(eng::Log::instance().contains("skipcall"), advances);
        EXPECT_FALSE(slide.isTriggerSet("SlideLevel"));
        g.frames(1);
        EXPECT_EQ(button.alive(), !advances);
        // Progress is saved at once, for example 27 after the door on 26, while the scene itself
        // changes later, within the next 1.1 s.
        EXPECT_EQ(g.engine.prefs().getInt("levels", 0), advances ? level + 1 : level);
        EXPECT_EQ(slide.currentState(), "Rest");
        g.seconds(1.1f);
        // The manager is fetched again because gm was taken from the level that may have been left
        // by now.
        EXPECT_EQ(g.gm().getCurrentLevel(), advances ? level + 1 : level);
    }
}

TEST(Pause, RedButton) {
    GameHarness g;
    for (int level : {26, 27}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        GameManager& gm = g.gm();
        eng::Ref button = g.findTag("redbutton");
        eng::Ref door2 = gm.door2;
        sounds(g);

        gm.UpdateRedButton();  // the zone before any press only sounds
        EXPECT_EQ(sounds(g), Clips{"redbutton"});
        EXPECT_TRUE(button->activeSelf());

        gm.pressredbutton();
        EXPECT_EQ(sounds(g), Clips{"redbutton"});
        EXPECT_TRUE(gm.ispressed);
        EXPECT_FALSE(button->activeSelf());
        EXPECT_FALSE(door2->activeSelf());
        // The same field leads to a differently named object on each of the two levels, so the
        // name shows that the right one was switched off.
        EXPECT_EQ(door2->name(), level == 26 ? "uired" : "Red Button");

        gm.ResetObjectStats();
        ASSERT_TRUE(button->activeSelf());
        // Setting the flag by hand reaches the pressed case of UpdateRedButton without
        // pressredbutton, which would have hidden the button by itself.
        gm.ispressed = true;
        gm.UpdateRedButton();
        EXPECT_EQ(sounds(g), Clips{"redbutton"});
        EXPECT_FALSE(button->activeSelf());
    }
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// The second frame lets the game see the key released; without it the next tap of the same key
// would look like one long press.
void tapKey(GameHarness& g, eng::Key k) {
    g.engine.input().setKey(k, true);
    g.frames(1);
    g.engine.input().setKey(k, false);
    g.frames(1);
}

// P (and a gamepad's Start, the same "Pause" button) taps pause while the panel is away and
// resume while it is down, with their per-level rules and the click, on every level.
TEST(Pause, ThePauseKeyTapsPauseOrResumeOnEveryLevel) {
    GameHarness g;
    for (int level = 1; level <= 30; ++level) {
        g.enterLevel(level);
        g.frames(10);
        sounds(g);
        tapKey(g, eng::Key::P);
        EXPECT_TRUE(panelDown(g)) << level;
        EXPECT_EQ(sounds(g), Clips{"click"}) << level;
        if (level == 27) {
            EXPECT_TRUE(g.gm().ispause);
        }
        // Long enough for the freeze of level 18 to arrive. The next tap then has to be noticed at
        // time scale 0 and bring the scale back to 1, or the levels after it would start frozen.
        g.seconds(1);
        if (level == 18) {
            EXPECT_FLOAT_EQ(timeScale(g), 0);
        }
        tapKey(g, eng::Key::P);
        EXPECT_EQ(panelDown(g), level == 21) << level << ": resume keeps the panel down on 21";
        EXPECT_EQ(sounds(g), Clips{"click"}) << level;
        EXPECT_FLOAT_EQ(timeScale(g), 1) << level;
        if (level == 27) {
            EXPECT_FALSE(g.gm().ispause);
        }
        // The back key keeps its own rules: it never pauses.
        g.seconds(0.5f);
        if (level != 13 && level != 22 && level != 27) {
            tapKey(g, eng::Key::Escape);
            // The expected value is the one the resume left behind, so Escape must not bring the
            // panel down, and on 21 must not put it away.
            EXPECT_EQ(panelDown(g), level == 21) << level;
        }
    }
}

TEST(Pause, ThePauseKeyDoesNothingInTheMenu) {
    GameHarness g;
    sounds(g);
    tapKey(g, eng::Key::P);
    EXPECT_EQ(g.engine.activeScene(), 0);
    EXPECT_TRUE(sounds(g).empty());
}

}  // namespace
}  // namespace game::test
