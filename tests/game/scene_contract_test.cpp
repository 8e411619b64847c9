// The names, tags, templates, animation parameters and editor values the game's code relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/image.hpp"
#include "game/spike_movement.hpp"
#include "menu/audio_manager.hpp"
#include "menu/single_audio.hpp"
#include "player/player_controls.hpp"
#include "tests/game/game_harness.hpp"

namespace game::test {
namespace {

// Every scene object the level start looks up must be active and found on the first frame;
// the level under test is 1 (the common layout).
TEST(SceneContract, AssetsLoadWithoutErrors) {
    GameHarness g;
    std::vector<std::string> errors;
    EXPECT_TRUE(g.engine.validateAssets(errors));
    // Turns each message into its own failure, so one run lists them all instead of stopping at
    // the first.
    for (auto& e : errors) ADD_FAILURE() << e;
}

TEST(SceneContract, LevelSceneNamesAndTags) {
    GameHarness g;
    g.enterLevel(1);
    for (const char* name : {"GameManager", "AudioManager", "SingleAudio", "LevelTransistion",
                             "Door", "Panel2", "GameLevelText", "SkipLevel", "levelclear", "Right",
                             "Resume", "Red Button", "redbuttonpressed", "Music", "Sound"})
        EXPECT_TRUE(g.find(name).alive()) << name;
    // The red disc is shown (and looked up) on level 26 only.
    EXPECT_FALSE(g.find("uired").alive());
    g.enterLevel(26);
    EXPECT_TRUE(g.find("uired").alive());
    // The manager's door2 must be this very object on level 26, not merely one of the same name.
    EXPECT_EQ(g.gm().door2, g.find("uired"));
    // Back to the common layout, which the tag checks below are written for.
    g.enterLevel(1);
    for (const char* tag :
         {"player", "paper", "door", "levelslide", "MainCamera", "BackGround", "ground", "ground2",
          "ground3", "ground4", "ground5", "redbutton", "spike", "levelclear"})
        EXPECT_TRUE(g.findTag(tag).alive()) << tag;
    // One floor per numbered ground tag: levels 14 and 23 act on the first one found.
    for (const char* tag : {"ground2", "ground3", "ground4", "ground5"}) {
        std::vector<eng::Ref> all;
        g.engine.world().findAllByTag(tag, all);
        // A second floor with the same tag would make the first one found depend on the order of
        // the search.
        EXPECT_EQ(all.size(), 1u) << tag;
        EXPECT_NE(all.front()->get<eng::Collider2D>(), nullptr) << tag;
    }
    // Finding an object by name is not enough: these must also carry the component checked here,
    // or a lookup on them gives null.
    EXPECT_NE(g.find("Music")->get<eng::Image>(), nullptr);
    EXPECT_NE(g.find("Sound")->get<eng::Image>(), nullptr);
    EXPECT_NE(g.find("SingleAudio")->get<eng::AudioSource>(), nullptr);
    EXPECT_NE(g.findTag("MainCamera")->get<eng::Camera>(), nullptr);

    // The background copy: child 0 / 0 / 0 (levels 23 and 25 switch them off).
    eng::Ref bg = g.findTag("BackGround");
    // Follows the first child three levels down, so inserting a parent or reordering children in
    // the background breaks the path even when the names stay the same.
    ASSERT_TRUE(bg->child(0)->child(0)->child(0).alive());
}

TEST(SceneContract, FindableAtStartThenRemoved) {
    // "Flash" and "EndingText" must be found when the level sets up; both go on level 1.
    GameHarness g;
    g.enterLevel(1);
    // Both are gone once level 1 has been set up; level 30 keeps the text and level 28 keeps the
    // flash.
    EXPECT_FALSE(g.find("Flash").alive());
    EXPECT_FALSE(g.find("EndingText").alive());
    g.enterLevel(30);
    EXPECT_TRUE(g.find("EndingText").alive());
    g.enterLevel(28);
    // Taken from the manager's papersprite reference, because on level 28 the object exists but is
    // switched off.
    eng::Ref flash = g.gm().papersprite;
    ASSERT_TRUE(flash.alive());
    EXPECT_EQ(flash->name(), "Flash");
    EXPECT_FALSE(flash->activeSelf());
}

TEST(SceneContract, AnimationParameters) {
    GameHarness g;
    g.enterLevel(1);
    // The object field holds a tag or a name, as byTag says: "door" is looked up as a tag,
    // "Panel2" as a name.
    struct P {
        const char* object;
        bool byTag;
        const char* param;
    };
    for (P p : {P{"door", true, "dooropen"}, P{"levelslide", true, "SlideLevel"},
                P{"Panel2", false, "PanelSlideDown"}, P{"player", true, "iswalk"}}) {
        eng::Ref o = p.byTag ? g.findTag(p.object) : g.find(p.object);
        ASSERT_TRUE(o.alive()) << p.object;
        auto* a = o->get<eng::Animator>();
        ASSERT_NE(a, nullptr) << p.object;
        // Parameters are matched by their text, so a renamed one would leave the animator in place
        // and fail here.
        EXPECT_TRUE(a->hasParameter(p.param)) << p.param;
    }
    // Scene 0 is the menu, where the last parameter lives. The request takes effect in the frames
    // that follow, not in the call.
    g.engine.requestScene(0);
    g.frames(2);
    ASSERT_TRUE(g.find("Panel").alive());
    EXPECT_TRUE(g.find("Panel")->get<eng::Animator>()->hasParameter("donateslide"));
}

// Loads the templates straight from the resources without entering a level, so what is checked is
// the stored template and not a copy that a level has already changed.
TEST(SceneContract, TemplatesAndCharacters) {
    GameHarness g;
    auto& res = g.engine.resources();
    for (const char* name : {"BackGround", "bg1", "bg2", "bg3", "bg4", "TempMap", "secretlayer",
                             "laser", "pvtstairs", "grave", "Player", "Player2", "Player3", "paper",
                             "papersprite", "spike", "fakeSpike", "door2"})
        EXPECT_TRUE(res.load(name).alive()) << name;
    eng::Ref bg = res.load("BackGround");
    EXPECT_TRUE(bg->child(0)->child(0)->child(0).alive());
    EXPECT_NE(res.load("secretlayer")->get<eng::BoxCollider2D>(), nullptr);
    // A trigger reports overlaps without blocking, so the character can pass through the layer.
    EXPECT_TRUE(res.load("secretlayer")->get<eng::BoxCollider2D>()->isTrigger);
    EXPECT_NE(res.load("fakeSpike")->get<SpikeMovement>(), nullptr);
    // The moving component is what sets the two spikes apart: the fake one has it, the plain one
    // must not.
    EXPECT_EQ(res.load("spike")->get<SpikeMovement>(), nullptr);
    // The three skins stand in for one another, so each must meet the same demands: tag, controls,
    // body, capsule, animator and its walk parameter.
    for (const char* skin : {"Player", "Player2", "Player3"}) {
        eng::Ref p = res.load(skin);
        EXPECT_TRUE(p->compareTag("player")) << skin;
        auto* pc = p->get<PlayerControls>();
        ASSERT_NE(pc, nullptr) << skin;
        // Speed and jump force are editor values; at zero the skin would load but neither walk nor
        // jump.
        EXPECT_GT(pc->speed, 0) << skin;
        EXPECT_GT(pc->jumpforce, 0) << skin;
        EXPECT_NE(p->get<eng::Rigidbody2D>(), nullptr) << skin;
        EXPECT_NE(p->get<eng::CapsuleCollider2D>(), nullptr) << skin;
        ASSERT_NE(p->get<eng::Animator>(), nullptr) << skin;
        EXPECT_TRUE(p->get<eng::Animator>()->hasParameter("iswalk")) << skin;
        // Other code reaches the child by index 0, as the level 13 test does, so there must be
        // exactly one.
        EXPECT_EQ(p->childCount(), 1u) << skin;
    }
    EXPECT_NE(res.load("paper")->get<eng::Collider2D>(), nullptr);
    EXPECT_NE(res.load("paper")->get<eng::Sprite>(), nullptr);
}

TEST(SceneContract, GameManagerEditorReferences) {
    GameHarness g;
    // The menu's own manager, before any level is entered. It is fetched again after enterLevel
    // because the two scenes fill in different references.
    GameManager& menu = g.gm();
    for (auto* r : {&menu.Player, &menu.Player2, &menu.Player3, &menu.paper, &menu.papersprite,
                    &menu.fakeSpike, &menu.spike, &menu.lch2, &menu.erasepanel})
        EXPECT_TRUE(r->alive());
    EXPECT_TRUE(menu.pt1 && menu.pt2 && menu.pt3);
    g.enterLevel(1);
    GameManager& level = g.gm();
    for (auto* r : {&level.Player, &level.paper, &level.papersprite, &level.door2, &level.ch2ach,
                    &level.black_panel, &level.hintPanel, &level.hiddenbutton, &level.door2button,
                    &level.door})
        EXPECT_TRUE(r->alive());
    // These are component references rather than objects, so they are tested for being set.
    EXPECT_TRUE(level.animatorDoor && level.animatiorlevelslide && level.animatorMenuPanelSlide &&
                level.LevelTextUpdate);
    EXPECT_TRUE(AudioManager::Instance);
}

}  // namespace
}  // namespace game::test
