/*
 * Plays scripts on a real engine with a small test scene, while the UI layer is replaced by a
 * recorder. The fixture loads scene 0 anew for each test, and run() takes a text through parsing,
 * checking and playing. Its status is Held when the script went through, Failed when an
 * expectation or a command's target did not hold, and CannotRun when the script could not be
 * started or carried on. Several run() calls in one test share the engine and its state, but the
 * output and error texts are emptied before each.
 */
#include "app/script_run.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "app/runner.hpp"
#include "script_fixture.hpp"

using namespace app::script;
using scripttest::GameManager;

namespace {

// Records what the runner asks of the UI layer, stamped with the frames run so far. A few
// objects have rectangles on its screen; "Caption" is drawn but takes no touches.
class FakeDevices : public Devices {
public:
    explicit FakeDevices(eng::Engine& e) : engine_(e) {}
    void setWindow(int w, int h) override {
        events += stamp() + "window " + std::to_string(w) + " " + std::to_string(h) + "\n";
    }
    // Rectangles are found by object name; an object without an entry counts as one that draws
    // nothing.
    bool screenRect(eng::Ref target, eng::Rect& out) override {
        auto it = rects.find(target->name());
        if (it == rects.end()) return false;
        out = it->second;
        return true;
    }
    // Tells which object a pointer at `p` would land on. `what` describes the place in words for
    // the error message, also when no object is returned.
    eng::Ref reach(eng::Vec2 p, std::string& what) override {
        what = "nothing";
        // Only the left and top edges count as the end of this screen.
        if (p.x < 0 || p.y < 0) {
            what = "off-screen";
            return {};
        }
        // A map is walked in name order, so where rectangles overlap the first name wins:
        // "Caption" comes before "Door".
        for (auto& [name, r] : rects) {
            if (!r.contains(p)) continue;
            // Covers what lies beneath it without being a target itself, so the search ends here
            // and does not go on to the next rectangle.
            if (name == "Caption") {
                what = "Caption (takes no touches)";
                return {};
            }
            what = name;
            return engine_.world().findByName(name);
        }
        return {};
    }
    bool pointer(Pointer kind, int id, eng::Vec2 p) override {
        const char* verb = kind == Pointer::Down ? "down" : kind == Pointer::Move ? "move" : "up";
        // Coordinates are cut to whole numbers to keep the expected texts short.
        events += stamp() + verb + " #" + std::to_string(id) + " " + std::to_string(int(p.x)) +
                  " " + std::to_string(int(p.y)) + "\n";
        // False plays the part of a missing UI layer; the event is recorded either way.
        return ui;
    }
    // "bad.png" is the one path that fails, which lets a test take the error branch without
    // touching the disk.
    bool screenshot(const std::string& path, std::string& error) override {
        events += stamp() + "shot " + path + "\n";
        if (path == "bad.png") error = "cannot write bad.png";
        return path != "bad.png";
    }
    std::string events;
    bool ui = true;
    // Pointers aim at the centre: the button gives 100 + 200/2 = 200 and 100 + 50/2 = 125, the
    // player 420 320 and the caption 610 610.
    std::map<std::string, eng::Rect> rects = {{"Play Button", {100, 100, 200, 50}},
                                              {"Player", {400, 300, 40, 40}},
                                              {"Caption", {600, 600, 20, 20}}};

private:
    // The number of frames already run, so "0: " marks something that happened before the first
    // frame.
    std::string stamp() const { return std::to_string(engine_.clock().frameCount()) + ": "; }
    eng::Engine& engine_;
};

class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::instance().clear();
        // Must come before the scene loads, because the scene's components are created from these
        // classes.
        scripttest::registerClasses();
        eng::EngineConfig config;
        config.assets = PAPERDOOR_TEST_DATA "/script";
        engine = std::make_unique<eng::Engine>(config);
        std::vector<std::string> errors;
        // A fatal failure in SetUp skips the test body, so no test runs on a scene that did not
        // load.
        ASSERT_TRUE(engine->validateAssets(errors) && engine->loadScene(0, errors))
            << (errors.empty() ? "" : errors[0]);
        devices = std::make_unique<FakeDevices>(*engine);
    }
    // Instance is static and would outlive this engine's world. It is emptied here, while the
    // engine still exists, since members are destroyed after TearDown.
    void TearDown() override { GameManager::Instance = nullptr; }

    // Empties both streams first, so a test that runs several scripts compares only the latest
    // one's text.
    int run(const std::string& text) {
        out.str("");
        err.str("");
        return scripttest::runText(*engine, *devices, text, out, err);
    }
    eng::GameObject& object(const char* name) { return *engine->world().findByName(name).get(); }

    // Declared before `devices`, so it is destroyed after them; they keep a reference to it.
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<FakeDevices> devices;
    std::ostringstream out, err;
};

TEST_F(ScriptRun, PrintsValuesInTheirFormats) {
    engine->prefs().setInt("best", 42);
    ASSERT_EQ(run("print level\n"
                  "print scene\n"
                  "print title\n"
                  "print timescale\n"
                  "print pref best\n"
                  "print pref missing\n"
                  "print position Player\n"
                  "print position tag:Player\n"
                  "print position Nobody\n"
                  "print position Hidden\n"
                  "print field Player Mover.offset\n"
                  "print field Player Mover.label\n"
                  "print field Player Mover.grounded\n"
                  "print field Player Mover.speed\n"
                  "print field GameManager GameManager.door\n"
                  "print field Music Mover.speed\n"
                  "print field Nobody Mover.speed\n"
                  "print static GameManager.isSkip\n"
                  "print static Mover.gravity\n"
                  "print static GameManager.Instance\n"),
              Held)
        << err.str();
    // One line per command, in order. A missing object, an inactive one such as Hidden and an
    // object without the component all print "none", but a missing pref prints 0. Strings come out
    // quoted with their escapes, and a reference prints as the name of its object.
    EXPECT_EQ(out.str(),
              "0\n"
              "0\n"
              "\"Say \\\"hi\\\"\\tnow\\\\\"\n"
              "1\n"
              "42\n"
              "0\n"
              "1 2\n"
              "1 2\n"
              "none\n"
              "none\n"
              "0.5 -1\n"
              "\"walker\"\n"
              "true\n"
              "0\n"
              "Door\n"
              "none\n"
              "none\n"
              "false\n"
              "-9.81\n"
              "GameManager\n");
}

TEST_F(ScriptRun, PrintsEveryActiveObjectInSceneOrder) {
    ASSERT_EQ(run("print objects"), Held) << err.str();
    // Each line gives name, tag, x and y. Hidden is left out because it is not active, and the
    // order is that of the scene, not of the alphabet.
    EXPECT_EQ(out.str(),
              "\"GameManager\" \"Untagged\" 0 0\n"
              "\"GameLevelText\" \"Untagged\" 0 0\n"
              "\"Play Button\" \"UI\" 0 0\n"
              "\"Caption\" \"Untagged\" 0 0\n"
              "\"Player\" \"Player\" 1 2\n"
              "\"Music\" \"Untagged\" 0 0\n"
              "\"Door\" \"Coin\" 0 0\n"
              "\"Coin\" \"Coin\" 0 0\n"
              "\"Watcher\" \"Untagged\" 0 0\n");
}

TEST_F(ScriptRun, ExpectationsThatHold) {
    // Set directly on the clock, so that the timescale line has something other than 1 to find.
    engine->clock().timeScale = 0.5f;
    // Numbers are compared within 0.001, so 1.0009 holds against 1 while the failing table below
    // uses 1.002. A target that does not exist counts as not active and as a count of 0.
    const char* lines[] = {
        "expect level 0",
        "expect scene 0",
        R"(expect title "Say \"hi\"\tnow\\")",
        R"(expect text GameLevelText "Say \"hi\"\tnow\\")",
        "expect text \"Play Button\" Play",  // on its first child
        "expect colour GameLevelText 1 0.5 0 1",
        "expect colour GameLevelText 1.0005 0.5 0 1",
        "expect active Door yes",
        "expect active tag:Coin yes",
        "expect active Hidden no",
        "expect active tag:Nothing no",
        "expect count tag:Coin 2",
        "expect count tag:Nothing 0",
        "expect position Player 1 2",
        "expect position Player 1.0009 2",
        "expect position Player 1.4 2 0.5",
        "expect pref missing 0",
        "expect field Player Mover.offset 0.5 -1",
        "expect field Player Mover.offset 0.5004 -1",
        "expect field Player Mover.label walker",
        "expect field Player Mover.label \"walker\"",
        "expect field Player Mover.grounded true",
        "expect field Player Mover.hits 0",
        "expect field Player Mover.speed 0.0005",
        "expect field GameManager GameManager.door Door",
        "expect field GameLevelText TestLabel.colour 1 0.5 0 1",
        "expect static GameManager.isSkip false",
        "expect static Mover.gravity -9.81",
        "expect timescale 0.5",
        "expect playing Music yes",
        "expect log \"manager awake\"",
        "expect nolog \"level 1\"",
    };
    // Each line is a script of its own, so the log cursor starts at the beginning again for each.
    for (const char* line : lines) EXPECT_EQ(run(line), Held) << line << "\n" << err.str();
}

TEST_F(ScriptRun, FailedExpectationsSayWhatWasExpectedAndWhatWasFound) {
    // The messages repeat the target as the script wrote it, quotes included, and tell a missing
    // object ("none") from an object that lacks the component ("Music without a Mover").
    const std::pair<const char*, const char*> cases[] = {
        {"expect level 3", "expected level 3, got 0"},
        {"expect scene 1", "expected scene 1, got 0"},
        {"expect title \"Say\"", "expected title \"Say\", got \"Say \\\"hi\\\"\\tnow\\\\\""},
        {"expect text Player x", "expected text \"x\" on Player, got none"},
        {"expect text Nobody x", "expected text \"x\" on Nobody, got none"},
        {"expect colour \"Play Button\" 0 0 0 1",
         "expected colour 0 0 0 1 on \"Play Button\", got 1 1 1 1"},
        {"expect colour Player 1 1 1 1", "expected colour 1 1 1 1 on Player, got none"},
        {"expect colour GameLevelText 1 0.502 0 1",
         "expected colour 1 0.502 0 1 on GameLevelText, got 1 0.5 0 1"},
        {"expect active Hidden yes", "expected active Hidden yes, got no"},
        {"expect active Door no", "expected active Door no, got yes"},
        {"expect count tag:Coin 3", "expected count tag:Coin 3, got 2"},
        {"expect position Player 1.002 2",
         "expected position Player 1.002 2 (within 0.001), got 1 2"},
        {"expect position Nobody 0 0 1", "expected position Nobody 0 0 (within 1), got none"},
        {"expect pref best 1", "expected pref best 1, got 0"},
        {"expect field Player Mover.offset 0.5 1",
         "expected field Player Mover.offset 0.5 1, got 0.5 -1"},
        {"expect field Player Mover.label \"Walker\"",
         "expected field Player Mover.label \"Walker\", got \"walker\""},
        {"expect field Player Mover.grounded false",
         "expected field Player Mover.grounded false, got true"},
        {"expect field Nobody Mover.speed 1", "expected field Nobody Mover.speed 1, got none"},
        {"expect field Music Mover.speed 1",
         "expected field Music Mover.speed 1, got Music without a Mover"},
        {"expect static GameManager.isSkip true",
         "expected static GameManager.isSkip true, got false"},
        {"expect timescale 0", "expected timescale 0, got 1"},
        {"expect playing Music no", "expected playing Music no, got yes"},
        {"expect playing Player yes",
         "expected playing Player yes, got Player without an audio source"},
        {"expect playing Nobody yes", "expected playing Nobody yes, got none"},
        {"expect log \"level 1\"",
         "expected log \"level 1\" after the log cursor, got none in the 1 lines after it"},
        {"expect nolog \"manager awake\"",
         "expected no log \"manager awake\" after the log cursor, got it at log line 1"},
        {"click Nobody", "expected an active Nobody to click, got none"},
        {"press Hidden", "expected an active Hidden to press, got none"},
        {"place tag:Nothing 1 1", "expected an active tag:Nothing to place, got none"},
    };
    for (auto [line, message] : cases) {
        EXPECT_EQ(run(std::string("frames 0\n") + line + "\nframes 5"), Failed) << line;
        EXPECT_EQ(err.str(), std::string("t.pds:2: ") + message + "\n") << line;
    }
    // The first failure ends the run.
    EXPECT_EQ(engine->clock().frameCount(), 0u);
}

TEST_F(ScriptRun, FramesAndSecondsRunWholeFrames) {
    // Each command rounds on its own: 0.01 seconds is 0.6 frames and becomes one whole frame.
    ASSERT_EQ(run("frames 3\nseconds 0.5\nseconds 0.01"), Held) << err.str();
    EXPECT_EQ(engine->clock().frameCount(), 34u);  // 3 + 30 + round(0.6)
    EXPECT_NEAR(engine->clock().time(), 34.0 / 60.0, 1e-4);
}

TEST_F(ScriptRun, KeysGoDownInTheNextFrameAndUpInTheOneAfter) {
    // A key command runs no frame itself; it acts on the next one. "hold left" replaces "hold
    // right" and does not add to it, so the eighth frame shows L alone.
    ASSERT_EQ(run("key jump\nframes 3\nkey back\nframes 2\nhold right\nframes 2\nhold left\n"
                  "frames 1\nhold none\nframes 1"),
              Held)
        << err.str();
    // One group per frame, nine in all: three after the jump, two after back, two for right, one
    // for left and one for none.
    EXPECT_EQ(scripttest::InputWatcher::frames, "J--- ---- ---- -B-- ---- --R- --R- ---L ----");
}

TEST_F(ScriptRun, HeldRightMovesTheHorizontalAxis) {
    ASSERT_EQ(run("hold right\nframes 10"), Held);
    // The axis builds up over several frames, so the test asks for a lower bound instead of a
    // fixed value.
    EXPECT_GT(engine->input().axis("Horizontal"), 0.4f);
    ASSERT_EQ(run("hold left\nframes 1"), Held);
    // A single frame is enough to turn the sign, so the positive value reached before must not
    // have to run down first.
    EXPECT_LT(engine->input().axis("Horizontal"), 0.0f);
}

TEST_F(ScriptRun, ASecondTapBeforeTheFirstCameUpKeepsTheKeyDown) {
    // The first tap is due to come up in frame 2, but the second one asks for the key in that same
    // frame. The key stays down for both frames and comes up in the third.
    ASSERT_EQ(run("key jump\nframes 1\nkey jump\nframes 3"), Held);
    EXPECT_EQ(scripttest::InputWatcher::frames, "J--- J--- ---- ----");
}

// Each click or press takes a new pointer number. A click comes up again after one frame, while a
// press stays down until its "release": #2 goes down at frame 3 and up at frame 5, and the click
// #3 comes and goes in between.
TEST_F(ScriptRun, ClickPressesForOneFrameWithItsOwnPointer) {
    ASSERT_EQ(run("click \"Play Button\"\nframes 3\npress tag:UI\nclick Player\nframes 2\n"
                  "release tag:UI\nframes 1"),
              Held)
        << err.str();
    EXPECT_EQ(devices->events,
              "0: down #1 200 125\n"
              "1: up #1 200 125\n"
              "3: down #2 200 125\n"
              "3: down #3 420 320\n"
              "4: up #3 420 320\n"
              "5: up #2 200 125\n");
}

TEST_F(ScriptRun, ClickAndPressFailWhereTheirPointerWouldReachSomethingElse) {
    struct Case {
        const char* script;
        std::string message;
    };
    // The same rectangle as the caption's, which reach() finds first, so a press on the door must
    // be refused.
    devices->rects["Door"] = {600, 600, 20, 20};  // under the caption
    // Its centre is -50 + 10/2 = -45 on both axes, which reach() calls off-screen.
    devices->rects["Coin"] = {-50, -50, 10, 10};
    std::vector<Case> cases = {
        {"click Caption",
         "expected a pointer at 610 610 to reach Caption, got Caption (takes no "
         "touches)"},
        {"press Door",
         "expected a pointer at 610 610 to reach Door, got Caption (takes no "
         "touches)"},
        {"click Coin", "expected a pointer at -45 -45 to reach Coin, got off-screen"},
        {"click Music", "expected Music on screen to click, got nothing it draws"},
        {"press Nobody", "expected an active Nobody to press, got none"},
    };
    for (const Case& c : cases) {
        devices->events.clear();
        // The runner asks reach() about the centre before it sends a pointer. A target can fail
        // there because it is covered, takes no touches or is off-screen, or earlier because it
        // draws nothing or does not exist.
        EXPECT_EQ(run(c.script), Failed) << c.script;
        EXPECT_EQ(err.str(), "t.pds:1: " + c.message + "\n");
        EXPECT_EQ(devices->events, "") << "no pointer goes down";
    }
}

TEST_F(ScriptRun, TapAndTouchesPutPointersAnywhere) {
    // The script's touch numbers are only its own labels. Pointers are numbered on from the tap's
    // #1: touch 3 becomes #2 and touch 9 becomes #3, and when touch 3 goes down a second time it
    // gets #4. "touch up" has no coordinates, so the pointer comes up where it last was, at 11 21
    // for #2.
    ASSERT_EQ(run("tap 5 6\nframes 2\ntouch down 3 10 20\ntouch down 9 30 40\nframes 1\n"
                  "touch move 3 11 21\ntouch up 9\nframes 1\ntouch up 3\ntouch down 3 1 2\n"
                  "touch up 3"),
              Held)
        << err.str();
    EXPECT_EQ(devices->events,
              "0: down #1 5 6\n"
              "1: up #1 5 6\n"
              "2: down #2 10 20\n"
              "2: down #3 30 40\n"
              "3: move #2 11 21\n"
              "3: up #3 30 40\n"
              "4: up #2 11 21\n"
              "4: down #4 1 2\n"
              "4: up #4 1 2\n");
}

TEST_F(ScriptRun, WaitLoadRunsFramesUntilTheNextSceneHasLoaded) {
    // NextLevel raises the level to 1 first, so a level of 0 afterwards proves that the manager
    // was replaced and not just left alone.
    ASSERT_EQ(run("call NextLevel\nload 0\nwait load\nexpect level 0\nprint level"), Held)
        << err.str();
    EXPECT_EQ(out.str(), "0\n") << "a fresh game manager came with the scene";
    std::uint64_t frames = engine->clock().frameCount();
    EXPECT_GE(frames, 1u);
    EXPECT_LE(frames, 7u) << "the load, then at most six frames onto the beat of the steps";
    // No load is pending any more, so this second wait runs until its ten seconds are over and
    // then fails.
    EXPECT_EQ(run("wait load"), Failed);
    EXPECT_EQ(err.str(), "t.pds:1: expected a scene load within 10 seconds, got none\n");
}

TEST_F(ScriptRun, PrintRectGivesTheScreenRectangleOrNone) {
    ASSERT_EQ(run("print rect \"Play Button\"\nprint rect Music\nprint rect Nobody"), Held);
    // The four numbers are x, y, width and height. An object that draws nothing and one that does
    // not exist both give "none".
    EXPECT_EQ(out.str(), "100 100 200 50\nnone\nnone\n");
}

TEST_F(ScriptRun, WithoutAUiLayerAClickCannotRun) {
    // Makes pointer() return false. The runner treats that as a script that cannot go on, not as a
    // failed expectation.
    devices->ui = false;
    EXPECT_EQ(run("click Player"), CannotRun);
    EXPECT_EQ(err.str(), "t.pds:1: no UI layer is running to take the pointer\n");
    EXPECT_EQ(run("tap 1 1"), CannotRun);
}

TEST_F(ScriptRun, CallRunsTheManagersOperationAtOnce) {
    ASSERT_EQ(run("call NextLevel\nexpect level 1\ncall NextLevel\nprint level\n"
                  "call Skip\nexpect static GameManager.isSkip true"),
              Held)
        << err.str();
    EXPECT_EQ(out.str(), "2\n");
    // The level has gone up twice although no frame has run, so a call does not wait for the next
    // update.
    EXPECT_EQ(engine->clock().frameCount(), 0u);
}

TEST_F(ScriptRun, AMissingObjectInAnOperationIsLoggedAndTheScriptGoesOn) {
    // The first OpenDoor works, and "expect log" moves the cursor past its line. After RemoveDoor
    // the second call logs "missing object" and adds no new "door open", so the last check looks
    // only at lines from after the door was gone.
    ASSERT_EQ(run("call OpenDoor\nexpect active Door no\nexpect log \"door open\"\n"
                  "call RemoveDoor\ncall OpenDoor\n"
                  "expect log \"GameManager.OpenDoor on GameManager: missing object\"\n"
                  "expect nolog \"door open\"\nframes 1"),
              Held)
        << err.str();
}

TEST_F(ScriptRun, WithoutAManagerLevelIsNoneAndCallFails) {
    // Removes the manager at once, after which the runner must see that Instance no longer leads
    // to an object.
    engine->world().destroyNow(engine->world().findByName("GameManager"));
    ASSERT_EQ(run("print level"), Held);
    EXPECT_EQ(out.str(), "none\n");
    EXPECT_EQ(run("expect level 0"), Failed);
    EXPECT_EQ(err.str(), "t.pds:1: expected level 0, got none\n");
    // The operation itself exists, so the script passes the check; it fails only while playing, as
    // Failed and not CannotRun.
    EXPECT_EQ(run("call NextLevel"), Failed);
    EXPECT_EQ(err.str(), "t.pds:1: expected a current game manager to call NextLevel, got none\n");
}

TEST_F(ScriptRun, TheLogCursorChecksOrder) {
    // A found line moves the cursor just past it. The step from "level 1" to "level 3" skips
    // "level 2", and after that "level 1" lies behind the cursor, so "expect nolog" holds.
    EXPECT_EQ(run("call NextLevel\ncall NextLevel\ncall NextLevel\n"
                  "expect log \"level 1\"\nexpect log \"level 3\"\nexpect nolog \"level 1\""),
              Held)
        << err.str();
}

TEST_F(ScriptRun, ALineBeforeTheCursorDoesNotCount) {
    // "level 2" is the last line of the log, so the cursor stands at the end with 0 lines left to
    // search.
    EXPECT_EQ(run("call NextLevel\ncall NextLevel\n"
                  "expect log \"level 2\"\nexpect log \"level 1\""),
              Failed);
    EXPECT_EQ(err.str(),
              "t.pds:4: expected log \"level 1\" after the log cursor, got none in the "
              "0 lines after it\n");
}

TEST_F(ScriptRun, MarkLogMovesTheCursorPastEverything) {
    // "mark log" needs no match: it puts the cursor at the current end, and only lines written
    // later are seen.
    EXPECT_EQ(run("expect log \"manager awake\"\nmark log\nexpect nolog \"manager awake\"\n"
                  "call NextLevel\nexpect log \"level 1\""),
              Held)
        << err.str();
}

TEST_F(ScriptRun, PlaceMovesInTheWorldAndKeepsDepth) {
    ASSERT_EQ(run("place tag:Player 5 -6.5\nexpect position Player 5 -6.5\nprint position Player"),
              Held)
        << err.str();
    EXPECT_EQ(out.str(), "5 -6.5\n");
    // "place" sets x and y only; the depth of 3 comes from the scene and must survive.
    EXPECT_FLOAT_EQ(object("Player").position().z, 3);
}

TEST_F(ScriptRun, LoadSwitchesSceneAtTheEndOfTheNextFrame) {
    // The command only asks for the scene, so scene 0 is still current on the next line, and one
    // frame later scene 1 is in place with its own title and coins.
    ASSERT_EQ(run("load 1\nexpect scene 0\nframes 1\nexpect scene 1\nexpect title Level\n"
                  "expect count tag:Coin 1\nexpect position tag:Coin 4 5\nexpect level 0"),
              Held)
        << err.str();
}

TEST_F(ScriptRun, PrefsAreWrittenAtOnce) {
    ASSERT_EQ(run("pref set best 7\nexpect pref best 7\npref set best -2\nprint pref best\n"
                  "pref delete best\nexpect pref best 0"),
              Held)
        << err.str();
    EXPECT_EQ(out.str(), "-2\n");
    // A deleted pref and a stored 0 both read as 0, so the key itself is looked up.
    EXPECT_FALSE(engine->prefs().hasKey("best"));
}

TEST_F(ScriptRun, Screenshots) {
    EXPECT_EQ(run("frames 1\nscreenshot out/a.png"), Held);
    EXPECT_EQ(devices->events, "1: shot out/a.png\n");
    // A picture that cannot be written ends the run as CannotRun, with the device's own reason in
    // the message.
    EXPECT_EQ(run("screenshot bad.png\nframes 1"), CannotRun);
    EXPECT_EQ(err.str(), "t.pds:1: screenshot: cannot write bad.png\n");
}

TEST_F(ScriptRun, ABadLineAnywhereStopsTheScriptBeforeItRuns) {
    // This script fails in parsing and the next one in the check of names. Both happen before
    // playing starts, so the good lines ahead of the bad one have no effect either.
    EXPECT_EQ(run("frames 5\ncall NextLevel\nbogus"), CannotRun);
    EXPECT_EQ(err.str(), "t.pds:3: unknown command 'bogus'\n");
    EXPECT_EQ(run("frames 5\ncall Bogus"), CannotRun);
    EXPECT_EQ(err.str(), "t.pds:2: unknown operation 'Bogus' of GameManager\n");
    // Neither script ran a frame, and the log line below shows that NextLevel was not called.
    EXPECT_EQ(engine->clock().frameCount(), 0u);
    EXPECT_FALSE(eng::Log::instance().contains("level 1"));
}

TEST_F(ScriptRun, PlaysAFile) {
    std::string path = PAPERDOOR_TEST_DATA "/script/walk.pds";
    // playFile() is called directly, so the streams are not emptied between the two calls. The
    // exact match on `err` below therefore also shows that this first run wrote no error.
    EXPECT_EQ(playFile(*engine, path, *devices, out, err), Held) << err.str();
    EXPECT_EQ(out.str(), "1\n");

    EXPECT_EQ(playFile(*engine, "/nonexistent/x.pds", *devices, out, err), CannotRun);
    EXPECT_EQ(err.str(),
              "/nonexistent/x.pds:0: cannot read the script: No such file or directory\n");
}

TEST_F(ScriptRun, RunScriptUsesTheEngineAndItsUiLayer) {
    app::Options options;
    options.headless = true;
    options.script = PAPERDOOR_TEST_DATA "/script/walk.pds";
    // Unlike the tests above, this call passes no devices; the runner has to get them from the
    // engine.
    EXPECT_EQ(app::runScript(*engine, options), Held);
}

}  // namespace

namespace {

// The log keeps only its newest lines; the cursor still counts every line ever written.
class ScriptLogTrim : public ScriptRun {
protected:
    void TearDown() override {
        // The capacity belongs to the shared log, so it must go back to the default, or tests that
        // run later would lose lines.
        eng::Log::instance().setCapacity(eng::Log::kDefaultCapacity);
        ScriptRun::TearDown();
    }
};

TEST_F(ScriptLogTrim, ACursorInsideTheKeptLinesWorksAcrossTheTrim) {
    eng::Log::instance().setCapacity(4);
    EXPECT_EQ(run("mark log\ncall NextLevel\ncall NextLevel\nexpect log \"level 2\"\n"
                  "call NextLevel\ncall NextLevel\ncall NextLevel\ncall NextLevel\n"
                  "expect nolog \"level 2\"\nexpect log \"level 4\"\nexpect log \"level 6\"\n"
                  "mark log\nexpect nolog \"level 6\""),
              Held)
        << err.str();
    // Makes sure that lines were really dropped; otherwise the test would prove nothing about the
    // trim.
    EXPECT_GT(eng::Log::instance().dropped(), 0u);
}

TEST_F(ScriptLogTrim, ACursorOnADroppedLineFailsAndSaysSo) {
    eng::Log::instance().setCapacity(2);
    EXPECT_EQ(run("call NextLevel\ncall NextLevel\ncall NextLevel\nexpect log \"level 3\""),
              Failed);
    EXPECT_EQ(err.str(),
              "t.pds:4: expected log \"level 3\" after the log cursor, got the cursor at log "
              "line 1, which the log no longer keeps (it keeps the last 2 lines; 2 were "
              "dropped)\n");
}

}  // namespace
