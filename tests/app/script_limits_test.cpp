// The bounds a script runs within: its size, and the frames one command may run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/script_parse.hpp"
#include "app/script_run.hpp"
#include "engine/engine.hpp"

using namespace app::script;

namespace {

// Checks script limits through two entry points: parseScript, which gets text and a name to quote
// in errors, and playFile, which opens a path itself and writes its error to a stream. Refusals
// are compared as whole strings, so changing a message's wording, or the line number after the
// file name, fails these tests. The last test checks what an accepted script holds once parsed.
TEST(ScriptLimits, OneCommandRunsAtMostAMillionFrames) {
    struct Row {
        const char* line;
        const char* error;  // empty: accepted
    };
    const Row rows[] = {
        {"frames 1000000", ""},
        {"frames 1000001", "t.pds:1: '1000001' frames is more than 1000000 in one command"},
        {"frames 2147483647", "t.pds:1: '2147483647' frames is more than 1000000 in one command"},
        {"seconds 16666.67", ""},  // rounds to 1000000 frames
        {"seconds 16666.68",
         "t.pds:1: '16666.68' seconds is more than 1000000 frames in one command"},
        {"seconds 1e6", "t.pds:1: '1e6' seconds is more than 1000000 frames in one command"},
        {"seconds 3e38", "t.pds:1: '3e38' seconds is more than 1000000 frames in one command"},
    };
    for (const Row& r : rows) {
        // Fresh for each row, since accepted rows also expect it to stay empty.
        std::string error;
        auto s = parseScript(r.line, "t.pds", error);
        EXPECT_EQ(s.has_value(), r.error[0] == '\0') << r.line;
        EXPECT_EQ(error, r.error) << r.line;
    }
}

TEST(ScriptLimits, AScriptOver16MBIsRefusedWhole) {
    // One long comment: the size counts, not the lines.
    std::string text = "frames 1\n#" + std::string(kMaxScriptBytes - 10, 'x');
    std::string error;
    EXPECT_TRUE(parseScript(text, "t.pds", error)) << error;
    // The prefix is 10 bytes, so the text was exactly kMaxScriptBytes long; this newline takes it
    // one byte over.
    text += '\n';
    EXPECT_FALSE(parseScript(text, "t.pds", error));
    EXPECT_EQ(error, "t.pds:0: the script is larger than 16 MB");
}

// Does nothing and reports failure wherever it can; playFile needs a Devices, but this script is
// refused before any command could use one.
struct NoDevices : Devices {
    void setWindow(int, int) override {}
    bool screenRect(eng::Ref, eng::Rect&) override { return false; }
    eng::Ref reach(eng::Vec2, std::string&) override { return {}; }
    bool pointer(Pointer, int, eng::Vec2) override { return false; }
    bool screenshot(const std::string&, std::string&) override { return false; }
};

TEST(ScriptLimits, AnEndlessDeviceIsRefusedUnread) {
    eng::Engine engine;
    NoDevices devices;
    std::ostringstream out, err;
    EXPECT_EQ(playFile(engine, "/dev/zero", devices, out, err), CannotRun);
    EXPECT_EQ(err.str(), "/dev/zero:0: cannot read the script: a character device, not a file\n");
}

TEST(ScriptLimits, CommandsReadBackTheSameFromTheirLines) {
    std::string error;
    auto s = parseScript("frames 3\n\n# note\nexpect text \"Door A\" \"open\"\r\nplace P 1.5 -2\n",
                         "t.pds", error);
    ASSERT_TRUE(s) << error;
    // Stops here on a wrong count, because the indexing below would run past the end.
    ASSERT_EQ(s->commands.size(), 3u);
    std::vector<int> lines;
    for (const Command& c : s->commands) lines.push_back(c.line);
    EXPECT_EQ(lines, (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(s->commands[0].number, 3);
    EXPECT_EQ(s->commands[1].target.key, "Door A");
    EXPECT_EQ(s->commands[1].text, "open");
    EXPECT_FLOAT_EQ(s->commands[2].y, -2.0f);
    Script copy = *s;  // copies share the text
    EXPECT_EQ(copy.commands[2].target.key, "P");
}

}  // namespace
