#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/math.hpp"

namespace eng {
class Registry;
}

// Scripts for `paperdoor --headless --script FILE` (the commands and exit codes:
// docs/scripting.md). Where that leaves room, the runner decides:
// - The whole file is parsed and its class, field and operation names checked before the first
//   command runs, so a bad line anywhere is exit 2 with nothing played.
// - Only whole lines are comments (`#` after optional blanks); a `#` later on is a word.
// - A quote may only open and close a whole word; outside quotes `"` is an error, and an escape
//   other than \" \\ \t \n is one too.
// - `tag:` marks a tag target quoted or not (`"tag:Level Door"`).
// - `expect field` values of vectors and colours are their numbers as separate words
//   (`0.5 -1`), compared within 0.001 each; a quoted value is a text.
// - `press` twice without a `release`, or a `release` without a `press`, is a bad line.
// - A click, press or place whose target is not found fails like an expectation (exit 1); so
//   does a click or press whose pointer, put down at the centre of the target's rectangle,
//   would reach something else there (covered, off-screen, taking no touches).
// - `touch down` of an id already down, and `touch move` or `touch up` of one that is not, are
//   bad lines, as `press` and `release` are.

namespace app::script {

/// One word of a script line; `quoted` when it was written in double quotes (escapes decoded).
struct Word {
    std::string text;
    bool quoted = false;
};

/// A decimal number (no hex, inf or nan), never quoted.
bool parseFloat(const Word& w, float& out);
/// A whole decimal number that fits an int, never quoted.
bool parseInt(const Word& w, int& out);

/// Splits a line into words; on a bad quote or escape returns nothing and sets `error`.
std::optional<std::vector<Word>> splitWords(std::string_view line, std::string& error);

/// `NAME` (first active object of that name) or `tag:TAG` (first active object with that tag).
struct Target {
    std::string written;  // as in the script, for messages
    std::string key;      // the name or the tag
    bool byTag = false;
};

/// `CLASS.FIELD` of `field` and `static`.
struct FieldPath {
    std::string cls;
    std::string field;
};

enum class Kind {
    Frames,
    Hold,
    Key,
    KeyPress,
    Click,
    Press,
    Release,
    Call,
    Place,
    PrefSet,
    PrefDelete,
    Load,
    Screenshot,
    PrintLevel,
    PrintScene,
    PrintTitle,
    PrintTimescale,
    PrintPref,
    PrintPosition,
    PrintField,
    PrintStatic,
    PrintObjects,
    PrintTimer,
    ExpectLevel,
    ExpectScene,
    ExpectTitle,
    ExpectText,
    ExpectColour,
    ExpectActive,
    ExpectCount,
    ExpectPosition,
    ExpectPref,
    ExpectField,
    ExpectStatic,
    ExpectTimescale,
    ExpectPlaying,
    ExpectQuit,
    ExpectLog,
    ExpectNolog,
    MarkLog,
    ExpectSound,
    ExpectNosound,
    MarkSound,
    // Pointers anywhere on the screen, and where things are on it.
    Tap,
    TouchDown,
    TouchMove,
    TouchUp,
    PrintRect,
    WaitLoad,
    WaitActive,
    WaitText,
    // The ad networks' and the game services' stand-ins (script_services.cpp).
    ExpectBanner,
    ExpectScore,
    AdsMode,
    AdsEnd,
};

enum class HoldDir { None, Left, Right };
enum class KeyName { Jump, Back, Pause };

/// One parsed line. Only the members its kind uses are set.
struct Command {
    Kind kind{};
    int line = 0;
    Target target;
    FieldPath path;
    std::string text;    // pref key, operation, path, expected text or log line
    Word value;          // expected field value (several words joined by one space)
    int number = 0;      // frames, level, scene, pref value, build index, count, touch id
    float x = 0, y = 0;  // also window pixels of tap and touch
    float tolerance = 0.001f;
    eng::Colour colour;
    bool yes = false;
    HoldDir hold = HoldDir::None;
    KeyName key = KeyName::Jump;
};

struct Script;

// Bounds on what a script may ask (docs/scripting.md, "Limits").
/// The biggest script file the runner reads.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;
/// The most frames one `frames` or `seconds` command may run.
constexpr int kMaxFramesPerCommand = 1000000;
/// The most frames a whole script, or a whole recording, may run.
constexpr long kMaxFramesInAll = 10000000;
/// The most frames one `wait load` runs waiting for the load, and after it onto the physics
/// beat; the frame budget counts a `wait load` as all of them.
constexpr int kWaitLoadFrames = 10 * 60;
constexpr int kWaitLoadBeatFrames = 6;

/// The commands of a script. They are kept as the places of their lines in the script's text
/// and decoded again when used, so a script costs its text and a few bytes a line however
/// large it is.
class CommandList {
public:
    std::size_t size() const { return spots_.size(); }
    bool empty() const { return spots_.empty(); }
    Command operator[](std::size_t i) const;
    /// The line of command `i` as written.
    std::string_view text(std::size_t i) const;

    class iterator {
    public:
        using value_type = Command;
        using difference_type = std::ptrdiff_t;
        iterator(const CommandList* list, std::size_t i) : list_(list), i_(i) {}
        Command operator*() const { return (*list_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        const CommandList* list_;
        std::size_t i_;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    friend std::optional<Script> parseScript(std::string_view, const std::string&, std::string&);
    struct Spot {
        std::uint32_t offset, length;
        int line;
    };
    std::shared_ptr<const std::string> text_;
    std::vector<Spot> spots_;
};

struct Script {
    std::string file;
    CommandList commands;
};

/// Parses every line; the first bad line gives `FILE:LINE: reason` and nothing is returned.
/// Also a `release` of a target no `press` holds, and a second `press` of a held one.
std::optional<Script> parseScript(std::string_view text, const std::string& file,
                                  std::string& error);

/// Checks the names a script uses against the running game: operations of GameManager,
/// CLASS.FIELD paths and the values expected of them, build indices below `sceneCount`.
/// On the first problem sets `FILE:LINE: reason` and returns false.
bool checkScript(const Script& script, const eng::Registry& registry, int sceneCount,
                 std::string& error);

}  // namespace app::script
