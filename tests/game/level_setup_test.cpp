// What each level changes in the shared level scene when it starts.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "camera/camera_follow.hpp"
#include "engine/anim/animator.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/axis_touch_button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

// Enters levels through one harness and compares the shared scene with what that level should have
// made of it: which objects remain, where they stand, and which switches and components are on.
// Small helpers look objects up, fetch templates and compare positions and scales; the tests enter
// a level, sometimes let time run, then read the manager and the scene. Tests that visit several
// levels reuse their harness, so stored preferences carry over from one level to the next, and the
// milestone test depends on that.
eng::Ref onlyNamed(GameHarness& g, std::string_view name) {
    std::vector<eng::Ref> all = g.allNamed(name);
    EXPECT_EQ(all.size(), 1u) << name;
    // A failed EXPECT does not end the test, so something must still come back: an empty reference
    // when none was found, the first one when there are several.
    return all.empty() ? eng::Ref{} : all.front();
}

// Yields the template itself, not the copy placed in the scene. Comparing a manager field with
// this shows that the field holds the template, while the copy is looked up by name or tag.
eng::Ref templ(GameHarness& g, const char* name) {
    return g.engine.resources().load(name);
}

// Leaves z unchecked; a test that cares about depth compares it separately. With the default
// tolerance, 3.0105 passes for 3.01 and 3.012 does not.
void expectAt(eng::Vec3 p, float x, float y, float tol = 1e-3f) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

void expectScale(eng::Ref o, eng::Vec3 s) {
    EXPECT_FLOAT_EQ(o->localScale().x, s.x);
    EXPECT_FLOAT_EQ(o->localScale().y, s.y);
    EXPECT_FLOAT_EQ(o->localScale().z, s.z);
}

// Reads the collider's own switch, which is separate from the object being active. The object must
// have a collider, because the result is dereferenced directly.
bool colliderOn(eng::Ref o) {
    return o->get<eng::Collider2D>()->enabled();
}
bool spriteOn(eng::Ref o) {
    return o->get<eng::Sprite>()->enabled();
}

TEST(LevelSetup, FlashAndEndingTextSurviveOnlyOnTheirLevels) {
    GameHarness g;
    for (int level = 1; level <= 30; ++level) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        std::vector<eng::Ref> flash = g.allNamed("Flash"), ending = g.allNamed("EndingText");
        bool flashKept = level == 28 || level == 29;
        // ASSERT rather than EXPECT: a wrong count must end the test before flash[0] is read
        // below. The same holds for the ending text.
        ASSERT_EQ(flash.size(), flashKept ? 1u : 0u);
        ASSERT_EQ(ending.size(), level == 30 ? 1u : 0u);
        if (flashKept) {
            // The flash is present but switched off, so the lookup by name has to count inactive
            // objects too.
            EXPECT_FALSE(flash[0]->activeSelf());
            EXPECT_EQ(g.gm().papersprite, flash[0]);
        }
        if (level == 30) {
            EXPECT_TRUE(ending[0]->activeSelf());
            EXPECT_EQ(g.gm().secretlayer, ending[0]);
        }
    }
}

// Enters the level with the milestone notice's own animation held, so that what the set-up did
// to the notice is what a test sees.
void enterLevelNoticeHeld(GameHarness& g, int level) {
    // Stores the level and requests the scene step by step, because the animator has to be stopped
    // between the first frame, after which the notice can be found, and the second.
    g.engine.prefs().setInt("levels", level);
    g.engine.requestScene(1);
    g.frames(1);
    onlyNamed(g, "Ch2Notice")->get<eng::Animator>()->setEnabled(false);
    g.frames(1);
}

TEST(LevelSetup, MilestoneNoticeShowsOnceFromLevel12On) {
    struct Step {
        int level;
        bool eraseFirst;
        bool shown;
        int ch2After;
    };
    // The order matters, since "ch2" persists between steps. Level 11 leaves it at 0, the first
    // visit to 12 shows the notice and stores 1, and the second visit finds 1 and shows nothing.
    // Level 25 shows it again because the key is erased first, which also proves that the notice
    // is not tied to level 12 itself.
    const Step steps[] = {{1, false, false, 0},  {2, false, false, 0}, {4, false, false, 0},
                          {11, false, false, 0}, {12, false, true, 1}, {12, false, false, 1},
                          {30, false, false, 1}, {3, false, false, 1}, {25, true, true, 1},
                          {29, false, false, 1}};
    GameHarness g;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.level);
        if (s.eraseFirst) g.engine.prefs().deleteKey("ch2");
        enterLevelNoticeHeld(g, s.level);
        EXPECT_EQ(onlyNamed(g, "Ch2Notice")->activeSelf(), s.shown);
        EXPECT_EQ(g.engine.prefs().getInt("ch2", 0), s.ch2After);
    }
}

// Disabled: the notice's animation (default state "Show", 3.5 s, then "Gone" at its end) hides
// it in the frame it appears, because a default state starts at its end.
TEST(LevelSetup, MilestoneNoticeStaysUpForAWhile) {
    GameHarness g;
    g.enterLevel(12);
    g.seconds(1);
    EXPECT_TRUE(onlyNamed(g, "Ch2Notice")->activeSelf());
}

TEST(LevelSetup, PaperPlaceAndLookByLevel) {
    struct Row {
        int level;
        bool present;
        float x, y;
        bool visible, touchable;
    };
    // Level 0 is a placeholder, overwritten for each copy pushed below.
    const Row common{0, true, 0.05f, 3.01f, true, true};
    std::vector<Row> rows;
    for (int level : {1, 2, 3, 4, 7, 8, 9, 10, 14, 15, 20, 21}) {
        rows.push_back(common);
        rows.back().level = level;
    }
    // The zeros and false flags are filler: a row without paper is left by the continue before
    // they are read.
    for (int level : {5, 12, 13, 17, 18, 22, 25, 26, 27, 28, 29, 30})
        rows.push_back({level, false, 0, 0, false, false});
    // These six levels and the two lists of twelve cover 1 to 30 once each. Visible and touchable
    // vary separately: on level 11 the sprite is off but the collider still works, while on 16
    // both are off though the object stays active.
    rows.insert(rows.end(), {{6, true, 8.5f, -8.26f, true, true},
                             {11, true, -4.6f, 6.01f, false, true},
                             {16, true, 0.05f, 3.01f, false, false},
                             {19, true, 16.63f, 8.96f, false, true},
                             {23, true, 9.23f, 10.23f, true, true},
                             {24, true, 16.48f, 5.49f, true, true}});
    GameHarness g;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        g.enterLevel(r.level);
        std::vector<eng::Ref> papers = g.allNamed("paper");
        ASSERT_EQ(papers.size(), r.present ? 1u : 0u);
        if (!r.present) continue;
        eng::Ref p = papers[0];
        EXPECT_TRUE(p->activeInHierarchy());
        expectAt(p->position(), r.x, r.y);
        EXPECT_EQ(spriteOn(p), r.visible);
        EXPECT_EQ(colliderOn(p), r.touchable);
    }
}

TEST(LevelSetup, CameraSizeAndFollowByLevel) {
    GameHarness g;
    for (int level = 1; level <= 30; ++level) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        eng::Ref cam = g.findTag("MainCamera");
        // The sign counts: level 8 must give -12, so a plain 12 there fails.
        float size = level == 8 ? -12.0f : level == 20 ? 3.0f : level == 29 ? 15.0f : 12.0f;
        EXPECT_FLOAT_EQ(cam->get<eng::Camera>()->orthographicSize, size);
        EXPECT_EQ(cam->get<CameraFollow>() != nullptr, level == 20 || level == 29);
    }
}

TEST(LevelSetup, DoorLevels) {
    GameHarness g;
    g.enterLevel(3);
    EXPECT_FALSE(colliderOn(g.findTag("door")));

    // Level 9 fires "dooropen" as a trigger; the door opens and stays open.
    g.enterLevel(9);
    // Gives the animator time to get from the trigger to the "Open" state before it is read.
    g.seconds(1);
    eng::Animator& door = *g.gm().animatorDoor;
    EXPECT_EQ(door.currentState(), "Open");
    EXPECT_TRUE(door.getBool("dooropen"));
    EXPECT_FALSE(colliderOn(g.findTag("door")));

    // Returning to level 1 after the open door shows that the opening does not carry over to
    // another level.
    g.enterLevel(1);
    g.seconds(1);
    EXPECT_EQ(g.gm().animatorDoor->currentState(), "Closed");
    EXPECT_TRUE(colliderOn(g.findTag("door")));
}

TEST(LevelSetup, ExitMovesNearTheStartOnLevel5) {
    GameHarness g;
    g.enterLevel(5);
    eng::Ref exit = onlyNamed(g, "levelclear");
    expectAt(exit->localPosition(), -12.38f, -0.51f);
    // Checked on its own because expectAt compares x and y only.
    EXPECT_FLOAT_EQ(exit->localPosition().z, 0);
}

TEST(LevelSetup, HiddenButtonOnlyOnLevel12) {
    GameHarness g;
    for (int level : {11, 12, 13}) {
        g.enterLevel(level);
        EXPECT_EQ(g.gm().hiddenbutton->activeSelf(), level == 12) << level;
    }
}

TEST(LevelSetup, Level14FloorsStartSwitchedOff) {
    GameHarness g;
    // Level 13 is the control: the same floors must be solid there, so a collider that is off in
    // every level would be caught.
    for (int level : {13, 14}) {
        SCOPED_TRACE(level);
        g.enterLevel(level);
        // The flag is true exactly where the four floors are off, the reverse of what its name
        // suggests.
        EXPECT_EQ(g.gm().enablecollide, level == 14);
        for (const char* tag : {"ground2", "ground3", "ground4", "ground5"})
            EXPECT_EQ(colliderOn(g.findTag(tag)), level != 14) << tag;
        EXPECT_TRUE(colliderOn(g.findTag("ground")));
    }
}

TEST(LevelSetup, Level17SecondDoorAndAlternativeMap) {
    GameHarness g;
    g.enterLevel(17);
    GameManager& gm = g.gm();
    EXPECT_FALSE(gm.door2button->activeSelf());
    eng::Ref second = g.findTag("door2");
    ASSERT_TRUE(second.alive());
    EXPECT_EQ(second->realm(), eng::Realm::Scene);
    expectAt(second->position(), 14.5f, 6.7f);

    ASSERT_TRUE(gm.tempmap.alive());
    EXPECT_EQ(gm.tempmap->realm(), eng::Realm::Scene);
    EXPECT_FALSE(gm.tempmap->activeSelf());
    // The expected place is the manager's own position rather than fixed numbers, so moving the
    // manager in the scene does not break this check.
    expectAt(gm.tempmap->position(), gm.gameObject().position().x, gm.gameObject().position().y);
    EXPECT_EQ(gm.backgroundmap, g.findTag("BackGround"));
    EXPECT_EQ(gm.backgroundmap->realm(), eng::Realm::Scene);
}

TEST(LevelSetup, Level18StartsBalancedWithoutPaper) {
    GameHarness g;
    g.enterLevel(18);
    // The extra parentheses are needed: without them the preprocessor would split the braced
    // colour at its commas into several macro arguments.
    EXPECT_EQ(g.gm().LevelTextUpdate->colour, (eng::Colour{0, 1, 0, 1}));
    EXPECT_TRUE(g.gm().animatorDoor->getBool("dooropen"));
    EXPECT_EQ(g.title(), "18. Make It Balance\t 0 = 0 = 0");
}

TEST(LevelSetup, Level21ResumeDrivesTheAxisInsteadOfRight) {
    GameHarness g;
    g.enterLevel(21);
    EXPECT_TRUE(g.allNamed("Right").empty());
    auto* axis = onlyNamed(g, "Resume")->get<eng::AxisTouchButton>();
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->axisName, "Horizontal");
    EXPECT_FLOAT_EQ(axis->axisValue, 1);
    // So large a speed makes the axis jump instead of glide; the next test relies on this when it
    // expects 1 a single frame after the press and 0 a single frame after the release.
    EXPECT_FLOAT_EQ(axis->responseSpeed, 1e15f);
    EXPECT_FLOAT_EQ(axis->returnToCenterSpeed, 1e15f);

    // Entering level 20 afterwards shows that the swap belongs to level 21: "Right" is back and
    // "Resume" has no axis component.
    g.enterLevel(20);
    EXPECT_EQ(g.allNamed("Right").size(), 1u);
    EXPECT_EQ(onlyNamed(g, "Resume")->get<eng::AxisTouchButton>(), nullptr);
}

// The pause panel comes down first: the resume control is out of view (and out of reach) until
// then.
TEST(LevelSetup, Level21HoldingResumeDrivesRight) {
    GameHarness g;
    g.enterLevel(21);
    EXPECT_FALSE(g.system<eng::UiSystem>().pressObject(g.find("Resume"), 7));
    // Pointer 6 opens the panel and is released before pointer 7 holds "Resume", so the two
    // presses stay distinct.
    ASSERT_TRUE(g.system<eng::UiSystem>().pressObject(g.find("PauseButton"), 6));
    g.frames(1);
    g.system<eng::UiSystem>().releasePointer(6);
    // Time for the panel to come down; the same press on "Resume" was refused before this.
    g.seconds(0.5f);
    ASSERT_TRUE(g.system<eng::UiSystem>().pressObject(g.find("Resume"), 7));
    g.frames(1);
    EXPECT_FLOAT_EQ(g.engine.input().axis("Horizontal"), 1);
    g.system<eng::UiSystem>().releasePointer(7);
    g.frames(1);
    EXPECT_FLOAT_EQ(g.engine.input().axis("Horizontal"), 0);
}

TEST(LevelSetup, Level23SecretLayerAndMissingFloors) {
    GameHarness g;
    g.enterLevel(23);
    GameManager& gm = g.gm();
    eng::Ref bg = g.findTag("BackGround");
    // Only the innermost of the three nested objects is off. Its parent is checked next, so hiding
    // the whole branch would fail.
    EXPECT_FALSE(bg->child(0)->child(0)->child(0)->activeSelf());
    EXPECT_TRUE(bg->child(0)->child(0)->activeSelf());
    for (const char* tag : {"ground3", "ground4", "ground5"}) {
        // Declared inside the loop so that finds for one tag cannot count against the next.
        std::vector<eng::Ref> left;
        g.engine.world().findAllByTag(tag, left);
        EXPECT_TRUE(left.empty()) << tag;
    }
    EXPECT_TRUE(g.findTag("ground2").alive());
    EXPECT_EQ(gm.secretlayer, templ(g, "secretlayer"));
    eng::Ref layer = g.findTag("secretlayer");
    ASSERT_TRUE(layer.alive());
    EXPECT_EQ(layer->realm(), eng::Realm::Scene);
    expectAt(layer->position(), 6, 4.74f);
}

TEST(LevelSetup, Level24LasersStartHidden) {
    GameHarness g;
    g.enterLevel(24);
    EXPECT_EQ(g.gm().secretlayer, templ(g, "laser"));
    std::vector<eng::Ref> lasers = g.allNamed("laser");
    ASSERT_EQ(lasers.size(), 2u);
    // Relies on the order of the lookup: the unrotated laser first, the one turned by 90 degrees
    // second.
    eng::Ref a = lasers[0], b = lasers[1];
    for (eng::Ref l : lasers) EXPECT_FALSE(l->activeSelf());
    expectAt(a->position(), -0.52f, 3.454f);
    EXPECT_FLOAT_EQ(a->localRotation(), 0);
    expectAt(b->position(), 10.6f, 1);
    EXPECT_FLOAT_EQ(b->localRotation(), 90);
    expectScale(b, {1.9f, 0.14f, 1});
}

TEST(LevelSetup, Level25FakeEnding) {
    GameHarness g;
    g.enterLevel(25);
    GameManager& gm = g.gm();
    EXPECT_EQ(gm.secretlayer, templ(g, "secretlayer"));
    EXPECT_EQ(gm.tempmap, templ(g, "bg1"));
    // The tolerance is wider than the default, so a y from 0.56 to 0.66 passes.
    expectAt(g.findTag("player")->position(), -33.66f, 0.61f, 0.05f);

    eng::Ref night = onlyNamed(g, "bg1");
    expectAt(night->position(), 0, 0);
    expectScale(night, {5, 5, 0});

    eng::Ref strip = onlyNamed(g, "secretlayer");
    expectAt(strip->position(), 0, -7.49f);
    expectScale(strip, {12, 1, 1});
    // The strip must be solid, not a trigger, or the character dropped at the end of this test
    // would fall through it.
    EXPECT_FALSE(strip->get<eng::BoxCollider2D>()->isTrigger);

    // Two level-clear zones: the scene's own, untouched, and the far copy.
    std::vector<eng::Ref> exits = g.allNamed("levelclear");
    ASSERT_EQ(exits.size(), 2u);
    expectAt(exits[0]->position(), 17, 1);
    expectAt(exits[1]->position(), 22.13f, -8.03f);
    expectScale(exits[1], {0.09f, 12, 0});
    EXPECT_TRUE(exits[1]->compareTag("levelclear"));

    // One level higher than on level 23: here the parent itself is off, and with it everything
    // beneath.
    EXPECT_FALSE(g.findTag("BackGround")->child(0)->child(0)->activeSelf());
    EXPECT_TRUE(g.findTag("BackGround")->child(0)->activeSelf());

    // The strip carries the character (the common floors are off on this level).
    eng::Ref player = g.findTag("player");
    // Dropped from y -4 above the strip, whose centre is at -7.49. After 1.5 seconds the character
    // must rest at about -6.495, which is 0.995 above that centre; without support it would be far
    // lower.
    player->setPosition(eng::Vec2{10, -4});
    g.seconds(1.5f);
    EXPECT_NEAR(player->position().y, -6.495f, 0.05f);
}

TEST(LevelSetup, RedButtonLevels) {
    GameHarness g;
    g.enterLevel(26);
    EXPECT_EQ(g.gm().door2, g.find("uired"));
    EXPECT_EQ(g.gm().door, g.find("Red Button"));

    g.enterLevel(27);
    eng::Ref button = g.find("Red Button");
    // On this level two manager fields refer to the same button, whereas on level 26 door2 is
    // "uired" and the button is in door.
    EXPECT_EQ(g.gm().door2, button);
    EXPECT_EQ(g.gm().secretlayer, button);
    // The tight tolerance is deliberate: -3.700003 and -3.7 differ by 0.000003, which the default
    // of 0.001 would not tell apart.
    expectAt(button->localPosition(), -3.700003f, 1.078334f, 1e-6f);
    expectAt(g.find("redbuttonpressed")->localPosition(), -3.7f, 0.98f, 1e-6f);
}

TEST(LevelSetup, GraveLevels) {
    GameHarness g;
    g.enterLevel(28);
    GameManager& gm = g.gm();
    EXPECT_TRUE(g.allNamed("Red Button").empty());
    EXPECT_TRUE(g.allNamed("redbuttonpressed").empty());
    // The manager's fields hold the templates, while the positions below are read from the single
    // copy of each in the scene.
    EXPECT_EQ(gm.secretlayer, templ(g, "pvtstairs"));
    EXPECT_EQ(gm.door, templ(g, "grave"));
    expectAt(onlyNamed(g, "pvtstairs")->position(), -8, -4.14f);
    expectAt(onlyNamed(g, "grave")->position(), 17.66f, 4.26f);

    g.enterLevel(29);
    EXPECT_TRUE(g.allNamed("Red Button").empty());
    EXPECT_TRUE(g.allNamed("redbuttonpressed").empty());
    EXPECT_EQ(g.gm().backgroundmap, templ(g, "bg3"));
    expectAt(onlyNamed(g, "bg3")->position(), 15.1f, 0);

    g.enterLevel(30);
    EXPECT_EQ(g.gm().backgroundmap, templ(g, "bg4"));
    expectAt(onlyNamed(g, "bg4")->position(), 0, 0);
}

TEST(LevelSetup, EveryLevelSetsUpWithoutErrors) {
    GameHarness g;
    for (int level = 1; level <= 30; ++level) {
        // Cleared before the level is entered, so errors raised during the load count and those of
        // the previous level do not.
        eng::Log::instance().clear();
        g.enterLevel(level);
        // Half a second of play also catches errors logged by the first updates, not just by the
        // set-up.
        g.seconds(0.5f);
        for (const eng::LogLine& line : eng::Log::instance().lines())
            EXPECT_NE(line.level, eng::LogLevel::Error) << level << ": " << line.text;
    }
}

}  // namespace
}  // namespace game::test
