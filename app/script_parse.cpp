/*
 * Turns the text of a script into commands that have been checked before the first one runs.
 * parseScript cuts the text into lines, and decodeLine splits a line into words, finds its row in
 * the kEntries table and lets fillCommand convert the arguments through an ArgReader. Rules that
 * span lines, such as a release needing an earlier press and the limit on total frames, are kept
 * by parseScript itself. A CommandList stores no decoded commands, just the shared text and where
 * each command's line lies in it, so reading one decodes its line again. The first bad line ends
 * the parse with a message giving file, line and reason.
 */
#include "app/script_parse.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "engine/input/keys.hpp"
#include "engine/reflect/reflect.hpp"

namespace app::script {

namespace {

// Line ends are not separators here: parseScript cuts at '\n' and decodeLine drops one trailing
// '\r' before the words are split.
bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// Decimal only: strtof alone would also take hex, "inf" and "nan".
bool decimalForm(std::string_view s) {
    // One pass with no backtracking: optional sign, digits, optional point and digits, optional
    // exponent. The digits helper moves i forward and tells whether it passed at least one digit.
    std::size_t i = 0, n = s.size();
    auto digits = [&] {
        std::size_t from = i;
        while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
        return i > from;
    };
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    bool whole = digits();
    bool fraction = false;
    if (i < n && s[i] == '.') {
        ++i;
        fraction = digits();
    }
    // A digit on either side of the point is enough: "5." and ".5" pass, while ".", "-" and an
    // empty word fail.
    if (!whole && !fraction) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        // Once an 'e' is seen the exponent must have digits, so "1e+3" passes and "1e" fails.
        if (!digits()) return false;
    }
    // The form must use up the whole word. "0x10" stops after its first 0, with i at 1 and n at 4,
    // and is refused.
    return i == n;
}

}  // namespace

// A quoted word is text even when it looks like a number, so "5" in quotes is refused. Use out
// only when the result is true, since it can be written before a refusal.
bool parseFloat(const Word& w, float& out) {
    if (w.quoted || !decimalForm(w.text)) return false;
    out = std::strtof(w.text.c_str(), nullptr);
    // The form check does not limit size: "1e999" has a valid form, but strtof turns it into
    // infinity, which is refused here.
    return std::isfinite(out);
}

// Takes base 10 whole numbers that fit an int, and like parseFloat refuses a quoted word.
bool parseInt(const Word& w, int& out) {
    if (w.quoted) return false;
    std::string_view s = w.text;
    // from_chars does not accept a leading plus, so one is dropped first: "+7" reads as 7, and a
    // lone "+" is left empty and refused.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty() || s[0] == '+') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Both tests are needed: "3000000000" fails by range where int has 32 bits, while "12a" reads
    // 12 without an error but stops before the 'a'.
    return ec == std::errc() && p == s.data() + s.size();
}

namespace {

// One row of the command table: the name decodeLine looks up, the kind that picks the case in
// fillCommand, and the usage text shown when the number of words is wrong.
struct Entry {
    const char* name;
    Kind kind;
    const char* usage;
    // Both words of a two-word name are left out of the count: "print pref KEY" has one argument.
    std::size_t minArgs, maxArgs;  // words after the name
};

// The upper bound for commands whose value may be several words; a line with more arguments than
// this gets the usage message.
constexpr std::size_t kMany = 1000;

// Names must be unique, and the first word of a two-word name must also be listed in
// twoWordCommand. fillCommand reads arguments by index without a bounds check, so minArgs must
// cover each index it reads unconditionally. "frames" and "seconds" share one kind and are told
// apart there by name.
const Entry kEntries[] = {
    {"frames", Kind::Frames, "frames N", 1, 1},
    {"seconds", Kind::Frames, "seconds S", 1, 1},
    {"hold", Kind::Hold, "hold right|left|none", 1, 1},
    {"key", Kind::Key, "key jump|back|pause", 1, 1},
    {"keypress", Kind::KeyPress, "keypress KEYNAME", 1, 1},
    {"click", Kind::Click, "click TARGET", 1, 1},
    {"press", Kind::Press, "press TARGET", 1, 1},
    {"release", Kind::Release, "release TARGET", 1, 1},
    {"call", Kind::Call, "call OPERATION|CLASS.OPERATION", 1, 1},
    {"place", Kind::Place, "place TARGET X Y", 3, 3},
    {"pref set", Kind::PrefSet, "pref set KEY N", 2, 2},
    {"pref delete", Kind::PrefDelete, "pref delete KEY", 1, 1},
    {"load", Kind::Load, "load N", 1, 1},
    {"screenshot", Kind::Screenshot, "screenshot PATH", 1, 1},
    {"print level", Kind::PrintLevel, "print level", 0, 0},
    {"print scene", Kind::PrintScene, "print scene", 0, 0},
    {"print title", Kind::PrintTitle, "print title", 0, 0},
    {"print timescale", Kind::PrintTimescale, "print timescale", 0, 0},
    {"print pref", Kind::PrintPref, "print pref KEY", 1, 1},
    {"print position", Kind::PrintPosition, "print position TARGET", 1, 1},
    {"print field", Kind::PrintField, "print field TARGET CLASS.FIELD", 2, 2},
    {"print static", Kind::PrintStatic, "print static CLASS.FIELD", 1, 1},
    {"print objects", Kind::PrintObjects, "print objects", 0, 0},
    {"print timer", Kind::PrintTimer, "print timer", 0, 0},
    {"expect level", Kind::ExpectLevel, "expect level N", 1, 1},
    {"expect scene", Kind::ExpectScene, "expect scene N", 1, 1},
    {"expect title", Kind::ExpectTitle, "expect title \"TEXT\"", 1, 1},
    {"expect text", Kind::ExpectText, "expect text TARGET \"TEXT\"", 2, 2},
    {"expect colour", Kind::ExpectColour, "expect colour TARGET R G B A", 5, 5},
    {"expect active", Kind::ExpectActive, "expect active TARGET yes|no", 2, 2},
    {"expect count", Kind::ExpectCount, "expect count tag:TAG N", 2, 2},
    {"expect position", Kind::ExpectPosition, "expect position TARGET X Y [TOL]", 3, 4},
    {"expect pref", Kind::ExpectPref, "expect pref KEY N", 2, 2},
    {"expect field", Kind::ExpectField, "expect field TARGET CLASS.FIELD VALUE", 3, kMany},
    {"expect static", Kind::ExpectStatic, "expect static CLASS.FIELD VALUE", 2, kMany},
    {"expect timescale", Kind::ExpectTimescale, "expect timescale X", 1, 1},
    {"expect playing", Kind::ExpectPlaying, "expect playing TARGET yes|no", 2, 2},
    {"expect quit", Kind::ExpectQuit, "expect quit yes|no", 1, 1},
    {"expect log", Kind::ExpectLog, "expect log \"TEXT\"", 1, 1},
    {"expect nolog", Kind::ExpectNolog, "expect nolog \"TEXT\"", 1, 1},
    {"mark log", Kind::MarkLog, "mark log", 0, 0},
    {"expect sound", Kind::ExpectSound, "expect sound NAME", 1, 1},
    {"expect nosound", Kind::ExpectNosound, "expect nosound [NAME]", 0, 1},
    {"mark sound", Kind::MarkSound, "mark sound", 0, 0},
    // Pointers anywhere on the screen, and where things are on it.
    {"tap", Kind::Tap, "tap X Y", 2, 2},
    {"touch down", Kind::TouchDown, "touch down ID X Y", 3, 3},
    {"touch move", Kind::TouchMove, "touch move ID X Y", 3, 3},
    {"touch up", Kind::TouchUp, "touch up ID", 1, 1},
    {"print rect", Kind::PrintRect, "print rect TARGET", 1, 1},
    {"wait load", Kind::WaitLoad, "wait load", 0, 0},
    {"wait active", Kind::WaitActive, "wait active TARGET", 1, 1},
    {"wait text", Kind::WaitText, "wait text TARGET \"TEXT\"", 2, 2},
    // The SDK stand-ins.
    {"expect banner", Kind::ExpectBanner, "expect banner shown|hidden|none", 1, 1},
    {"expect score", Kind::ExpectScore, "expect score N", 1, 1},
    {"ads mode", Kind::AdsMode, "ads mode fail|succeed|delay S", 1, 2},
    {"ads end", Kind::AdsEnd, "ads end finish|skip|fail", 1, 1},
};

// For these first words decodeLine joins the second word to the name before the lookup. A row such
// as "print level" could not be found without its first word here, because the lookup would be for
// "print" alone.
bool twoWordCommand(std::string_view first) {
    return first == "print" || first == "expect" || first == "pref" || first == "mark" ||
           first == "touch" || first == "wait" || first == "ads";
}

// Lists the second words that may follow a first word, in table order, for the usage message:
// "mark" gives "log|sound".
std::string subcommands(std::string_view first) {
    std::string out;
    std::string prefix = std::string(first) + " ";
    for (const Entry& e : kEntries) {
        std::string_view name = e.name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        if (!out.empty()) out += '|';
        out += name.substr(prefix.size());
    }
    return out;
}

// Turns the words after the command name into the command's members.
class ArgReader {
public:
    // Keeps references to the words and to the error text, so both must outlive the reader. A
    // failed conversion leaves its reason in the caller's string.
    ArgReader(const std::vector<Word>& args, std::string& error) : args_(args), error_(error) {}

    // No bounds check: decodeLine has compared the word count with the table row first, and
    // optional words are looked at after a test of size().
    const Word& at(std::size_t i) const { return args_[i]; }
    std::size_t size() const { return args_.size(); }

    // Splits a target into how it was written and what to look up: tag:coin gives byTag true, key
    // "coin" and written "tag:coin". The written form is what parseScript uses to match a release
    // to its press.
    bool target(std::size_t i, Target& out) {
        const Word& w = args_[i];
        out.written = w.quoted ? eng::quoteText(w.text) : w.text;
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // prefix test. Quotes make no difference to it: a quoted word that starts with tag: is a
        // tag too.
        if (w.text.rfind("tag:", 0) == 0) {
            out.byTag = true;
            out.key = w.text.substr(4);
            if (out.key.empty()) return fail("'tag:' needs a tag after it");
        } else {
            out.byTag = false;
            out.key = w.text;
            if (out.key.empty()) return fail("an empty target");
        }
        return true;
    }
    // Cuts at the first dot, so any later dots stay in the field part: "A.b.c" gives class "A" and
    // field "b.c". A dot at either end would leave one part empty and is refused.
    bool path(std::size_t i, FieldPath& out) {
        const std::string& t = args_[i].text;
        auto dot = t.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == t.size())
            return fail("'" + t + "' is not CLASS.FIELD");
        out.cls = t.substr(0, dot);
        out.field = t.substr(dot + 1);
        return true;
    }
    // The default minimum is the lowest int, so without a given minimum any value that parses is
    // accepted.
    bool integer(std::size_t i, int& out, int min = std::numeric_limits<int>::min()) {
        if (!parseInt(args_[i], out)) return fail("'" + args_[i].text + "' is not a whole number");
        if (out < min) return fail("'" + args_[i].text + "' is below " + std::to_string(min));
        return true;
    }
    bool number(std::size_t i, float& out) {
        if (!parseFloat(args_[i], out)) return fail("'" + args_[i].text + "' is not a number");
        return true;
    }
    bool yesNo(std::size_t i, bool& out) {
        const std::string& t = args_[i].text;
        if (t != "yes" && t != "no") return fail("'" + t + "' is not yes or no");
        out = t == "yes";
        return true;
    }
    // The word must be unquoted and match exactly. The list for the message grows as the words are
    // tried, so it is complete just when none matched, which is when it is used.
    bool oneOf(std::size_t i, std::string& out, std::initializer_list<const char*> words) {
        out = args_[i].text;
        std::string list;
        for (const char* w : words) {
            if (out == w && !args_[i].quoted) return true;
            list += (list.empty() ? "" : ", ") + std::string(w);
        }
        return fail("'" + out + "' is not one of " + list);
    }
    // An empty word can come only from a pair of quotes with nothing between them, as splitWords
    // makes no empty unquoted word.
    bool nonEmpty(std::size_t i, std::string& out, const char* what) {
        out = args_[i].text;
        if (out.empty()) return fail(std::string("an empty ") + what);
        return true;
    }
    // Returns false so that a check can store its reason and give up in one statement.
    bool fail(std::string reason) {
        error_ = std::move(reason);
        return false;
    }

private:
    const std::vector<Word>& args_;
    std::string& error_;
};

// Fills the members of c that the kind uses and leaves the others as they were. Checks joined with
// && stop at the first failure, so the reason kept is that of the first word found bad. On false,
// c may be partly filled.
bool fillCommand(const Entry& e, ArgReader& a, Command& c) {
    switch (e.kind) {
        case Kind::Frames: {
            const std::string cap = std::to_string(kMaxFramesPerCommand);
            if (std::string_view(e.name) == "frames") {
                if (!a.integer(0, c.number, 0)) return false;
                if (c.number > kMaxFramesPerCommand)
                    return a.fail("'" + a.at(0).text + "' frames is more than " + cap +
                                  " in one command");
                return true;
            }
            float s = 0;
            if (!a.number(0, s)) return false;
            if (s < 0) return a.fail("'" + a.at(0).text + "' is below 0");
            // Seconds become frames at 60 a second, rounded to the nearest: 0.5 gives 30, 0.01
            // gives 0.6 and so 1 frame, and 0.008 gives 0.48 and so none.
            double frames = std::round(static_cast<double>(s) * 60.0);
            // Compared while still a double, because converting a value too large for an int is
            // undefined behaviour.
            if (frames > kMaxFramesPerCommand)
                return a.fail("'" + a.at(0).text + "' seconds is more than " + cap +
                              " frames in one command");
            c.number = static_cast<int>(frames);
            return true;
        }
        case Kind::Hold: {
            const std::string& t = a.at(0).text;
            if (t == "right")
                c.hold = HoldDir::Right;
            else if (t == "left")
                c.hold = HoldDir::Left;
            else if (t == "none")
                c.hold = HoldDir::None;
            else
                return a.fail("'" + t + "' is not right, left or none");
            return true;
        }
        case Kind::Key: {
            const std::string& t = a.at(0).text;
            if (t == "jump")
                c.key = KeyName::Jump;
            else if (t == "back")
                c.key = KeyName::Back;
            else if (t == "pause")
                c.key = KeyName::Pause;
            else
                return a.fail("'" + t + "' is not jump, back or pause");
            return true;
        }
        case Kind::KeyPress:
            // A result of 0 stands for a name that is no key, so it can't be used as a key's
            // number.
            c.number = eng::keyFromName(a.at(0).text);
            if (c.number == 0) return a.fail("'" + a.at(0).text + "' is not a key name");
            return true;
        case Kind::Click:
        case Kind::Press:
        case Kind::Release:
        case Kind::PrintPosition: return a.target(0, c.target);
        case Kind::Call: return a.nonEmpty(0, c.text, "operation");
        case Kind::Place: return a.target(0, c.target) && a.number(1, c.x) && a.number(2, c.y);
        case Kind::PrefSet: return a.nonEmpty(0, c.text, "key") && a.integer(1, c.number);
        case Kind::PrefDelete:
        case Kind::PrintPref: return a.nonEmpty(0, c.text, "key");
        case Kind::Load: return a.integer(0, c.number, 0);
        case Kind::Screenshot: return a.nonEmpty(0, c.text, "path");
        case Kind::PrintLevel:
        case Kind::PrintScene:
        case Kind::PrintTitle:
        case Kind::PrintTimescale:
        case Kind::PrintObjects:
        case Kind::PrintTimer:
        case Kind::MarkLog:
        case Kind::MarkSound: return true;
        case Kind::ExpectSound: return a.nonEmpty(0, c.text, "sound name");
        case Kind::ExpectNosound:
            // The name is optional: without one, c.text is left untouched.
            if (a.size() == 1) return a.nonEmpty(0, c.text, "sound name");
            return true;
        case Kind::PrintField: return a.target(0, c.target) && a.path(1, c.path);
        case Kind::PrintStatic: return a.path(0, c.path);
        case Kind::ExpectLevel:
        case Kind::ExpectScene: return a.integer(0, c.number);
        case Kind::ExpectTitle:
        case Kind::ExpectLog:
        // Empty text is allowed here, unlike for names and keys, so a script can expect an empty
        // title.
        case Kind::ExpectNolog: c.text = a.at(0).text; return true;
        case Kind::ExpectText: c.text = a.at(1).text; return a.target(0, c.target);
        case Kind::ExpectColour:
            return a.target(0, c.target) && a.number(1, c.colour.r) && a.number(2, c.colour.g) &&
                   a.number(3, c.colour.b) && a.number(4, c.colour.a);
        case Kind::ExpectActive:
        case Kind::ExpectPlaying: return a.target(0, c.target) && a.yesNo(1, c.yes);
        case Kind::ExpectCount:
            if (!a.target(0, c.target)) return false;
            if (!c.target.byTag) return a.fail("count needs tag:TAG, got '" + a.at(0).text + "'");
            return a.integer(1, c.number, 0);
        case Kind::ExpectPosition:
            if (!a.target(0, c.target) || !a.number(1, c.x) || !a.number(2, c.y)) return false;
            // The fourth word is optional; without it c.tolerance keeps the value it came with.
            if (a.size() == 4) {
                if (!a.number(3, c.tolerance)) return false;
                if (c.tolerance < 0) return a.fail("a tolerance below 0");
            }
            return true;
        case Kind::ExpectPref: return a.nonEmpty(0, c.text, "key") && a.integer(1, c.number);
        case Kind::ExpectField:
        case Kind::ExpectStatic: {
            // Index of the first word of the value, with the CLASS.FIELD path just before it: 2
            // after a target and a path, 1 after a path alone.
            std::size_t first = e.kind == Kind::ExpectField ? 2 : 1;
            if (e.kind == Kind::ExpectField && !a.target(0, c.target)) return false;
            if (!a.path(first - 1, c.path)) return false;
            c.value = a.at(first);
            // An unquoted value may be several words, joined again with single spaces: "1  2 3"
            // becomes "1 2 3" whatever the spacing in the script. Exact spacing needs quotes.
            for (std::size_t i = first + 1; i < a.size(); ++i) {
                // Refuses a mix from both sides: a quoted first word with more after it, or a
                // quoted word later on.
                if (a.at(i).quoted || c.value.quoted)
                    return a.fail("a quoted value must be the only word of the value");
                c.value.text += " " + a.at(i).text;
            }
            return true;
        }
        case Kind::ExpectTimescale: return a.number(0, c.x);
        case Kind::ExpectQuit: return a.yesNo(0, c.yes);
        case Kind::Tap: return a.number(0, c.x) && a.number(1, c.y);
        case Kind::TouchDown:
        case Kind::TouchMove: return a.integer(0, c.number) && a.number(1, c.x) && a.number(2, c.y);
        case Kind::TouchUp: return a.integer(0, c.number);
        case Kind::PrintRect: return a.target(0, c.target);
        case Kind::WaitLoad: return true;
        case Kind::WaitActive: return a.target(0, c.target);
        case Kind::WaitText: c.text = a.at(1).text; return a.target(0, c.target);
        case Kind::ExpectBanner: return a.oneOf(0, c.text, {"shown", "hidden", "none"});
        case Kind::ExpectScore: return a.integer(0, c.number);
        case Kind::AdsMode:
            if (!a.oneOf(0, c.text, {"fail", "succeed", "delay"})) return false;
            // The seconds must be there exactly when the mode is delay: "delay 1.5" and "fail"
            // pass, while "delay" alone and "fail 3" are refused. The table's range of 1 to 2
            // words can't express this.
            if ((c.text == "delay") != (a.size() == 2))
                return a.fail(c.text == "delay" ? "delay needs the seconds: delay S"
                                                : "only delay takes seconds");
            if (a.size() == 2) {
                if (!a.number(1, c.x)) return false;
                if (c.x < 0) return a.fail("'" + a.at(1).text + "' is below 0");
            }
            return true;
        case Kind::AdsEnd: return a.oneOf(0, c.text, {"finish", "skip", "fail"});
    }
    // Reached when a kind has a table row but no case above, so that its lines are refused instead
    // of being run with nothing filled in.
    return a.fail("unhandled command");
}

}  // namespace

// A blank line gives an empty list, and nothing is returned only for bad quoting, with the reason
// in error. Each word remembers whether it was quoted, since the number readers and oneOf refuse
// quoted words.
std::optional<std::vector<Word>> splitWords(std::string_view line, std::string& error) {
    std::vector<Word> words;
    std::size_t i = 0, n = line.size();
    while (true) {
        while (i < n && isSpace(line[i])) ++i;
        // Tested after the spaces are skipped, so spaces at the end of a line add no empty word.
        if (i == n) return words;
        Word w;
        if (line[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    w.text += c;
                    continue;
                }
                // A backslash as the last character has nothing to escape; leaving the loop here
                // with closed still false reports the quote as never closed.
                if (i == n) break;
                char e = line[i++];
                switch (e) {
                    case '"': w.text += '"'; break;
                    case '\\': w.text += '\\'; break;
                    case 't': w.text += '\t'; break;
                    case 'n': w.text += '\n'; break;
                    default:
                        error =
                            std::string("unknown escape '\\") + e + "' (known: \\\" \\\\ \\t \\n)";
                        return std::nullopt;
                }
            }
            if (!closed) {
                error = "a quote that is never closed";
                return std::nullopt;
            }
            // Without this, "a"b would silently become two words with no space between them.
            if (i < n && !isSpace(line[i])) {
                error = "a closing quote must be followed by a space";
                return std::nullopt;
            }
        } else {
            // Escapes have no meaning outside quotes: a backslash in an unquoted word is kept as
            // it is.
            while (i < n && !isSpace(line[i])) {
                if (line[i] == '"') {
                    error = "a quote inside a word (quote the whole word)";
                    return std::nullopt;
                }
                w.text += line[i++];
            }
        }
        words.push_back(std::move(w));
    }
}

namespace {

enum class Decoded { Blank, Command, Bad };

// One line of a script into `c`; blank lines and comments are Blank, a bad line sets `reason`.
Decoded decodeLine(std::string_view line, int lineNo, Command& c, std::string& reason) {
    // Lets files with Windows line ends work: the '\r' would otherwise stick to the last word, and
    // an empty line would not count as blank.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t");
    // A '#' starts a comment only as the first character after any indent; further along it
    // belongs to a word. Past this line there is at least one word, which the [0] below relies on.
    if (first == std::string_view::npos || line[first] == '#') return Decoded::Blank;

    auto words = splitWords(line, reason);
    if (!words) return Decoded::Bad;
    std::string name = (*words)[0].text;
    std::size_t nameWords = 1;
    if (twoWordCommand(name)) {
        if (words->size() < 2) {
            // A first word on its own is answered with what may follow it, such as "usage: mark
            // log|sound".
            reason = "usage: " + name + " " + subcommands(name);
            return Decoded::Bad;
        }
        // Joined with exactly one space, as in the table, so the spacing between the two words in
        // the script doesn't matter.
        name += " " + (*words)[1].text;
        nameWords = 2;
    }
    const Entry* entry = nullptr;
    for (const Entry& e : kEntries)
        if (name == e.name) entry = &e;
    if (!entry) {
        reason = "unknown command '" + name + "'";
        return Decoded::Bad;
    }

    std::vector<Word> args(words->begin() + static_cast<std::ptrdiff_t>(nameWords), words->end());
    // Must come before fillCommand, which reads the arguments by index and trusts this count.
    if (args.size() < entry->minArgs || args.size() > entry->maxArgs) {
        reason = std::string("usage: ") + entry->usage;
        return Decoded::Bad;
    }
    c.kind = entry->kind;
    c.line = lineNo;
    ArgReader reader(args, reason);
    return fillCommand(*entry, reader, c) ? Decoded::Command : Decoded::Bad;
}

}  // namespace

// Decodes the line anew on each call and returns the command by value, so a caller that needs it
// repeatedly should keep its copy. The index is not checked. The result of decodeLine is ignored
// because only lines that decoded as commands have a spot.
Command CommandList::operator[](std::size_t i) const {
    const Spot& spot = spots_[i];
    Command c;
    std::string reason;  // parseScript decoded this very line once already
    decodeLine(std::string_view(*text_).substr(spot.offset, spot.length), spot.line, c, reason);
    return c;
}

// The line as written, with its indent and any '\r'. It is a view into the shared text and must
// not be used after that text is gone.
std::string_view CommandList::text(std::size_t i) const {
    return std::string_view(*text_).substr(spots_[i].offset, spots_[i].length);
}

// Checks the whole script before returning any of it, so a mistake in the last line is reported
// before the first command has run.
std::optional<Script> parseScript(std::string_view text, const std::string& file,
                                  std::string& error) {
    Script script;
    script.file = file;
    if (text.size() > kMaxScriptBytes) {
        error =
            file + ":0: the script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
        return std::nullopt;
    }
    int lineNo = 0;
    std::size_t pos = 0;
    std::set<std::string> held;  // targets a press holds down
    CommandList& list = script.commands;
    std::set<int> touching;  // ids a touch down holds down
    long frames = 0;         // the most the commands so far can run
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line needs no '\n' at its end, and a '\n' that ends the text adds no extra
        // empty line.
        if (end == std::string_view::npos) end = text.size();
        const std::size_t start = pos;
        pos = end + 1;
        // Blank and comment lines count too, so the numbers in messages match those in an editor.
        ++lineNo;

        auto fail = [&](const std::string& reason) {
            error = file + ":" + std::to_string(lineNo) + ": " + reason;
            return std::nullopt;
        };
        Command c;
        std::string reason;
        switch (decodeLine(text.substr(start, end - start), lineNo, c, reason)) {
            // This continue goes on with the next line of the text, while the break for a command
            // leaves just the switch and reaches the checks below.
            case Decoded::Blank: continue;
            case Decoded::Bad: return fail(reason);
            case Decoded::Command: break;
        }
        // Insert reports whether the target was new, so one call both tests and records it; the &&
        // keeps other kinds from touching the set. Targets are compared as written, and one still
        // held when the script ends is accepted.
        if (c.kind == Kind::Press && !held.insert(c.target.written).second)
            return fail(c.target.written + " is held already (release it first)");
        if (c.kind == Kind::Release && held.erase(c.target.written) == 0)
            return fail(c.target.written + " is not held (no press before)");
        std::string id = std::to_string(c.number);
        if (c.kind == Kind::TouchDown && !touching.insert(c.number).second)
            return fail("touch " + id + " is down already (touch up " + id + " first)");
        // The id must be down for a move or an up. It is removed only after this test, and can
        // then go down again.
        if ((c.kind == Kind::TouchMove || c.kind == Kind::TouchUp) && !touching.count(c.number))
            return fail("touch " + id + " is not down (no touch down " + id + " before)");
        if (c.kind == Kind::TouchUp) touching.erase(c.number);
        // Adds up the most frames the script can take: a wait counts at its full limit even if it
        // may end sooner. Kinds not named here add nothing. A total equal to the limit is still
        // allowed.
        if (c.kind == Kind::Frames) frames += c.number;
        if (c.kind == Kind::WaitLoad) frames += kWaitLoadFrames + kWaitLoadBeatFrames;
        if (c.kind == Kind::WaitActive || c.kind == Kind::WaitText) frames += kWaitLoadFrames;
        if (frames > kMaxFramesInAll)
            return fail("the script runs more than " + std::to_string(kMaxFramesInAll) +
                        " frames in all");
        // Only the place of the line is kept; the decoded command is dropped, having served for
        // the checks.
        list.spots_.push_back(
            {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start), lineNo});
    }
    list.spots_.shrink_to_fit();
    // The caller's text is just a view, so the list takes its own copy. The spots count from the
    // start of the same text and therefore fit the copy.
    list.text_ = std::make_shared<const std::string>(text);
    return script;
}

}  // namespace app::script
