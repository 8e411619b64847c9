// The runner's commands for the SDK stand-ins: what they accept.
#include <gtest/gtest.h>

#include <string>

#include "app/script_parse.hpp"

namespace app::script {
namespace {

// Feeds one-line scripts to parseScript and checks only whether a script comes back, so nothing is
// run and no engine is needed. Each row pairs a line with the expected verdict, and every row gets
// a fresh error string. A mismatch prints the line with its error, and the loop carries on to the
// remaining rows.
TEST(ScriptServices, ParsesTheAdAndScoreCommandsAndRefusesBadWords) {
    struct Case {
        const char* line;
        bool ok;
    };
    // Near misses sit beside accepted forms: the banner state must be a bare word, so the quoted
    // one is refused; a score may be negative but not fractional; delay needs a number and refuses
    // -1.
    for (Case c : {Case{"expect banner shown", true},
                   Case{"expect banner hidden", true},
                   Case{"expect banner none", true},
                   Case{"expect banner \"shown\"", false},
                   Case{"expect banner up", false},
                   Case{"expect score 30", true},
                   Case{"expect score -1", true},
                   Case{"expect score 1.5", false},
                   Case{"ads mode fail", true},
                   Case{"ads mode succeed", true},
                   Case{"ads mode delay 2.5", true},
                   Case{"ads mode delay", false},
                   Case{"ads mode delay -1", false},
                   Case{"ads mode fail 2", false},
                   Case{"ads mode sometimes", false},
                   Case{"ads end finish", true},
                   Case{"ads end skip", true},
                   Case{"ads end fail", true},
                   Case{"ads end later", false},
                   Case{"ads", false},
                   Case{"call AdManager.ShowRewardVideo", true}}) {
        std::string error;
        auto script = parseScript(c.line, "t.pds", error);
        EXPECT_EQ(script.has_value(), c.ok) << c.line << ": " << error;
    }
}

}  // namespace
}  // namespace app::script
