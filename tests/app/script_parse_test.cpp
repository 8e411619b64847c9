/*
 * Covers what happens to a script text before it can run: lines are split into words, words become
 * commands, and the names in those commands are checked against the registered classes. Splitting
 * and parsing need no game at all, while the check needs registerClasses() and a scene count. The
 * tables pair an input with its result or with the complete error message, so a change of wording
 * in the parser has to be made here as well.
 */
#include "app/script_parse.hpp"

#include <gtest/gtest.h>

#include "script_fixture.hpp"

using namespace app::script;

namespace {

// The quoted flag matters after splitting: `frames "3"` is refused although its text is a number.
struct SplitCase {
    const char* line;
    std::vector<std::pair<std::string, bool>> words;  // text, quoted
};

TEST(ScriptWords, SplitsQuotesAndEscapes) {
    // The raw strings hold the escapes as a script would write them, and splitting turns them into
    // the real characters. A quoted "" is a word with no text, while an empty line has no words; a
    // '#' inside quotes is ordinary text.
    const SplitCase cases[] = {
        {"frames   10", {{"frames", false}, {"10", false}}},
        {"\tclick \"Play Button\" ", {{"click", false}, {"Play Button", true}}},
        {R"(x "a\"b\\c\td\ne")", {{"x", false}, {"a\"b\\c\td\ne", true}}},
        {R"(x "" "#")", {{"x", false}, {"", true}, {"#", true}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto words = splitWords(c.line, error);
        // Fatal because the words are dereferenced below.
        ASSERT_TRUE(words) << c.line << ": " << error;
        std::vector<std::pair<std::string, bool>> got;
        for (auto& w : *words) got.emplace_back(w.text, w.quoted);
        EXPECT_EQ(got, c.words) << c.line;
    }
}

TEST(ScriptWords, RejectsBadQuoting) {
    // A raw string ends at its first `)"`, so the first two lines really stop inside an open
    // quote, the second right after a backslash that has nothing left to escape.
    const std::pair<const char*, const char*> cases[] = {
        {R"(expect title "open)", "a quote that is never closed"},
        {R"(expect title "ends in \)", "a quote that is never closed"},
        {R"(expect title "a\qb")", "unknown escape '\\q' (known: \\\" \\\\ \\t \\n)"},
        {R"(expect title ab"c")", "a quote inside a word (quote the whole word)"},
        {R"(expect title "ab"c)", "a closing quote must be followed by a space"},
    };
    for (auto [line, reason] : cases) {
        std::string error;
        EXPECT_FALSE(splitWords(line, error)) << line;
        EXPECT_EQ(error, reason) << line;
    }
}

// Parses a line that must give exactly one command. If it does not, the caller gets a default
// Command, so the checks that follow have something to read instead of an empty script.
Command parseOne(const std::string& line) {
    std::string error;
    auto s = parseScript(line, "t.pds", error);
    EXPECT_TRUE(s) << line << ": " << error;
    if (!s || s->commands.size() != 1) return {};
    return s->commands[0];
}

TEST(ScriptParse, ReadsArguments) {
    Command c = parseOne("seconds 1.01");
    // "seconds" has no kind of its own: it becomes a frame count at 60 frames a second, so 0.5
    // gives 30.
    EXPECT_EQ(c.kind, Kind::Frames);
    EXPECT_EQ(c.number, 61);  // round(60.6)
    EXPECT_EQ(parseOne("seconds 0.5").number, 30);
    EXPECT_EQ(parseOne("frames +7").number, 7);

    c = parseOne("expect position tag:Player 1 -2.5e0 0.25");
    EXPECT_EQ(c.kind, Kind::ExpectPosition);
    // The "tag:" prefix becomes a flag and is cut from the key, while `written` keeps the target
    // as typed, for use in messages.
    EXPECT_TRUE(c.target.byTag);
    EXPECT_EQ(c.target.key, "Player");
    EXPECT_EQ(c.target.written, "tag:Player");
    EXPECT_FLOAT_EQ(c.x, 1);
    EXPECT_FLOAT_EQ(c.y, -2.5f);
    EXPECT_FLOAT_EQ(c.tolerance, 0.25f);
    // Without a fifth argument the tolerance is 0.001.
    EXPECT_FLOAT_EQ(parseOne("expect position P 1 2").tolerance, 0.001f);

    c = parseOne(R"(expect text "Play Button" "Say \"go\"")");
    EXPECT_FALSE(c.target.byTag);
    EXPECT_EQ(c.target.key, "Play Button");
    // The key loses its quotes and `written` keeps them, so a message can show the target in the
    // form the script used.
    EXPECT_EQ(c.target.written, "\"Play Button\"");
    EXPECT_EQ(c.text, "Say \"go\"");

    c = parseOne("expect field Player Mover.offset 0.5 -1");
    EXPECT_EQ(c.path.cls, "Mover");
    EXPECT_EQ(c.path.field, "offset");
    // The words of the value are kept together as one text. Whether "0.5 -1" suits the field is
    // decided only in checkScript(), which knows its type.
    EXPECT_EQ(c.value.text, "0.5 -1");
    EXPECT_FALSE(c.value.quoted);
    EXPECT_TRUE(parseOne(R"(expect static Mover.label "a b")").value.quoted);

    c = parseOne("expect colour X 1 0.5 0 .25");
    EXPECT_FLOAT_EQ(c.colour.g, 0.5f);
    EXPECT_FLOAT_EQ(c.colour.a, 0.25f);
    EXPECT_FALSE(parseOne("expect playing Music no").yes);
    EXPECT_EQ(parseOne("hold left").hold, HoldDir::Left);
    EXPECT_EQ(parseOne("key back").key, KeyName::Back);
    EXPECT_EQ(parseOne("key pause").key, KeyName::Pause);
    c = parseOne("touch down -2 10.5 20");
    EXPECT_EQ(c.kind, Kind::TouchDown);
    // A touch number is only a label, so it may be negative, unlike a frame count.
    EXPECT_EQ(c.number, -2);
    EXPECT_FLOAT_EQ(c.x, 10.5f);
    EXPECT_EQ(parseOne("print rect tag:player").target.key, "player");
    EXPECT_EQ(parseOne("pref set best -3").number, -3);
}

TEST(ScriptParse, SkipsBlankAndCommentLinesAndCountsThem) {
    std::string error;
    auto s = parseScript("# intro\r\n\r\n   \n  # indented\nframes 1\r\nmark log", "t.pds", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->commands.size(), 2u);
    EXPECT_EQ(s->commands[0].line, 5);
    EXPECT_EQ(s->commands[1].line, 6);
    EXPECT_EQ(s->commands[1].kind, Kind::MarkLog);
}

TEST(ScriptParse, BadLinesNameTheLineAndTheReason) {
    // Parsing follows which touches and held keys are down from line to line, so an "up" or
    // "release" without its "down" or "press" is refused before the script runs. A '#' starts a
    // comment only at the beginning of a line, so "frames 10 # wait" has too many words. Hex
    // numbers and "nan" are refused, although common conversion functions accept them.
    const std::pair<const char*, const char*> cases[] = {
        {"jump", "t.pds:1: unknown command 'jump'"},
        {"frames 1\n\nprint foo", "t.pds:3: unknown command 'print foo'"},
        {"frames", "t.pds:1: usage: frames N"},
        {"frames 1 2", "t.pds:1: usage: frames N"},
        {"frames x", "t.pds:1: 'x' is not a whole number"},
        {"frames 0x10", "t.pds:1: '0x10' is not a whole number"},
        {"frames -1", "t.pds:1: '-1' is below 0"},
        {"frames \"3\"", "t.pds:1: '3' is not a whole number"},
        {"seconds nan", "t.pds:1: 'nan' is not a number"},
        {"seconds -0.5", "t.pds:1: '-0.5' is below 0"},
        {"print",
         "t.pds:1: usage: print "
         "level|scene|title|timescale|pref|position|field|static|objects|timer|rect"},
        {"mark", "t.pds:1: usage: mark log|sound"},
        {"expect sound", "t.pds:1: usage: expect sound NAME"},
        {"expect nosound a b", "t.pds:1: usage: expect nosound [NAME]"},
        {"hold up", "t.pds:1: 'up' is not right, left or none"},
        {"key space", "t.pds:1: 'space' is not jump, back or pause"},
        {"tap 1", "t.pds:1: usage: tap X Y"},
        {"touch", "t.pds:1: usage: touch down|move|up"},
        {"touch down x 1 2", "t.pds:1: 'x' is not a whole number"},
        {"touch move 1 2 3", "t.pds:1: touch 1 is not down (no touch down 1 before)"},
        {"touch down 1 2 3\ntouch up 1\ntouch up 1",
         "t.pds:3: touch 1 is not down (no touch down 1 before)"},
        {"touch down 4 2 3\ntouch down 4 0 0",
         "t.pds:2: touch 4 is down already (touch up 4 first)"},
        {"keypress Hyper", "t.pds:1: 'Hyper' is not a key name"},
        {"keypress", "t.pds:1: usage: keypress KEYNAME"},
        {"place Player 1", "t.pds:1: usage: place TARGET X Y"},
        {"place Player 1 2 3", "t.pds:1: usage: place TARGET X Y"},
        {"expect position P 1 2 -1", "t.pds:1: a tolerance below 0"},
        {"expect count Coin 2", "t.pds:1: count needs tag:TAG, got 'Coin'"},
        {"expect active Door maybe", "t.pds:1: 'maybe' is not yes or no"},
        {"expect text tag: hi", "t.pds:1: 'tag:' needs a tag after it"},
        {"click \"\"", "t.pds:1: an empty target"},
        {"expect field Player Mover 1", "t.pds:1: 'Mover' is not CLASS.FIELD"},
        {"print static .x", "t.pds:1: '.x' is not CLASS.FIELD"},
        {"expect field P M.f \"a\" b",
         "t.pds:1: a quoted value must be the only word of the value"},
        {"expect title \"unclosed", "t.pds:1: a quote that is never closed"},
        {"load -1", "t.pds:1: '-1' is below 0"},
        {"release Jump", "t.pds:1: Jump is not held (no press before)"},
        {"press Jump\nrelease Jump\nrelease Jump", "t.pds:3: Jump is not held (no press before)"},
        {"press Jump\npress Jump", "t.pds:2: Jump is held already (release it first)"},
        {"frames 10 # wait", "t.pds:1: usage: frames N"},
    };
    for (auto [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(parseScript(text, "t.pds", error)) << text;
        // The complete message is compared, line number included, so the error must point at the
        // bad line and not at the first one.
        EXPECT_EQ(error, reason) << text;
    }
}

TEST(ScriptCheck, NamesMustExistInTheGame) {
    // The check looks names up in the registry, so the classes must be there first; no engine is
    // needed, as the scene count is passed in.
    scripttest::registerClasses();
    // These texts are all well formed and must parse; they fail only when names and values are
    // held against the reflected classes. With 2 scenes the build indices are 0 and 1, so "load 2"
    // is one too far.
    const std::pair<const char*, const char*> cases[] = {
        {"frames 1\ncall Fly", "t.pds:2: unknown operation 'Fly' of GameManager"},
        {"expect field P Nope.x 1", "t.pds:1: unknown class 'Nope'"},
        {"print field P Mover.nope", "t.pds:1: no field 'nope' in Mover"},
        {"expect static Mover.speed 1", "t.pds:1: no static field 'speed' in Mover"},
        {"expect field P Mover.speed abc", "t.pds:1: Mover.speed holds a number; 'abc' is not one"},
        {"expect field P Mover.hits 1.5", "t.pds:1: Mover.hits holds an integer; '1.5' is not one"},
        {"expect field P Mover.offset 1", "t.pds:1: Mover.offset holds [x, y]; '1' is not one"},
        {"expect static GameManager.isSkip yes",
         "t.pds:1: GameManager.isSkip holds true or false; 'yes' is not one"},
        {"load 2", "t.pds:1: no scene with build index 2 (the game has 2)"},
    };
    for (auto [text, reason] : cases) {
        std::string error;
        auto s = parseScript(text, "t.pds", error);
        ASSERT_TRUE(s) << text << ": " << error;
        EXPECT_FALSE(checkScript(*s, eng::Registry::instance(), 2, error)) << text;
        EXPECT_EQ(error, reason) << text;
    }
    std::string error;
    // The counterpart that must pass: an operation, a vector, a static bool, a quoted string and
    // the last valid scene index.
    auto s = parseScript(
        "call NextLevel\nexpect field P Mover.offset 1 2\nexpect static GameManager.isSkip false\n"
        "expect field P Mover.label \"x y\"\nload 1\nexpect level 0",
        "t.pds", error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(checkScript(*s, eng::Registry::instance(), 2, error)) << error;
}

}  // namespace
