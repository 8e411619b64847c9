/*
 * Turns a recording's text into start values, events and expected hashes, and stops at the first
 * line that breaks the format. One pass splits each line into words and picks its form by the
 * first word, or by the second when the first is a frame number. The words are checked against
 * that form and sorted by type into lists, from which the event is filled. State carried between
 * lines keeps frames from going backwards, start lines ahead of frame lines and the end line last.
 * Names and script lines are stored once, and events refer to them by index.
 */
#include "app/recording_read.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>

#include "app/record.hpp"
#include "engine/reflect/reflect.hpp"

namespace app::recording {

namespace {

constexpr const char* kHeader = kRecordingHeader;

// What each word of a line may be.
enum class Arg {
    Frame,   // a frame number, 0 to the frame budget
    Whole,   // a whole number within the form's range
    Flag,    // 1 or 0
    Real,    // a finite number (decimal or C's %a form) within the form's range
    Text,    // any word (the recorder quotes names)
    Script,  // one quoted script line of the kinds a recording may hold
    Hash,    // 16 hex digits
};
// The limits are read for Whole and Real only; Flag and Frame bring their own limits in checkArgs,
// and the other types have none.
struct ArgForm {
    Arg type;
    double min = 0, max = 0;
};
// One accepted line: its word and the words that must follow. The kind matters only for the forms
// in eventForms; the seed, pref, version, assets, hash and end forms carry Event::Key merely to
// fill the field.
struct LineForm {
    const char* word;  // the first word, or the second one after the frame of an event
    Event::Kind kind;
    std::vector<ArgForm> args;
};

// Limits are kept as doubles so that one ArgForm serves whole and real numbers; a double holds
// each 32-bit integer exactly, so nothing is lost at the edges.
constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();
constexpr double kPointerFar = 1e6;      // window pixels; far off any screen
constexpr double kWindowMax = 16384;     // pixels a side
constexpr double kLongestFrame = 86400;  // seconds; the clock takes at most 0.1 s of any
constexpr std::size_t kMaxLineBytes = 4096;
// Axis, button and source names share this one limit, since they share one table.
constexpr std::size_t kMaxNames = 256;  // a few per game controller

// The table is built on the first call and then reused. The order of a form's arguments is a
// contract with the switch in readRecording, which picks values by position: changing one here
// means changing the other.
const std::vector<LineForm>& eventForms() {
    static const std::vector<LineForm> forms = {
        {"key", Event::Key, {{Arg::Whole, 0, static_cast<int>(eng::Key::Count) - 1}, {Arg::Flag}}},
        {"axis", Event::Axis, {{Arg::Text}, {Arg::Text}, {Arg::Real, -1, 1}}},
        {"axisclear", Event::AxisClear, {{Arg::Text}, {Arg::Text}}},
        {"button", Event::Button, {{Arg::Text}, {Arg::Text}, {Arg::Flag}}},
        {"releaseall", Event::ReleaseAll, {}},
        {"down",
         Event::Down,
         {{Arg::Whole, kIntMin, kIntMax},
          {Arg::Real, -kPointerFar, kPointerFar},
          {Arg::Real, -kPointerFar, kPointerFar}}},
        {"move",
         Event::Move,
         {{Arg::Whole, kIntMin, kIntMax},
          {Arg::Real, -kPointerFar, kPointerFar},
          {Arg::Real, -kPointerFar, kPointerFar}}},
        {"up",
         Event::Up,
         {{Arg::Whole, kIntMin, kIntMax},
          {Arg::Real, -kPointerFar, kPointerFar},
          {Arg::Real, -kPointerFar, kPointerFar}}},
        {"cancel", Event::Cancel, {{Arg::Whole, kIntMin, kIntMax}}},
        {"window", Event::Window, {{Arg::Whole, 1, kWindowMax}, {Arg::Whole, 1, kWindowMax}}},
        {"nav", Event::Nav, {{Arg::Whole, 0, static_cast<int>(eng::Nav::Confirm)}}},
        {"capture", Event::Capture, {{Arg::Whole, kIntMin, kIntMax}}},
        {"script", Event::Script, {{Arg::Script}}},
        {"dt", Event::Dt, {{Arg::Real, 0, kLongestFrame}}},
    };
    return forms;
}

// Builds the usage text for error messages from the form itself, so the two can't disagree: the
// axis form gives `axis "NAME" "NAME" X`.
std::string formText(const LineForm& f) {
    std::string out = f.word;
    for (const ArgForm& a : f.args) {
        switch (a.type) {
            case Arg::Frame: out += " FRAME"; break;
            case Arg::Whole: out += " N"; break;
            case Arg::Flag: out += " 1|0"; break;
            case Arg::Real: out += " X"; break;
            case Arg::Text: out += " \"NAME\""; break;
            case Arg::Script: out += " \"LINE\""; break;
            case Arg::Hash: out += " HEX"; break;
        }
    }
    return out;
}

std::string rangeText(double v) {
    // Whole limits print without a fraction, so 16384 stays 16384. The 1e18 bound keeps the cast
    // within what a long long can hold; other values go through %g.
    if (v == std::floor(v) && std::fabs(v) < 1e18) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A whole number, as the recorder writes them: decimal digits with an optional sign.
bool wholeWord(const script::Word& w, long long& out) {
    if (w.quoted || w.text.empty()) return false;
    const char* b = w.text.data();
    const char* e = b + w.text.size();
    // from_chars doesn't take a leading plus, so it is skipped by hand. A lone "+" then leaves
    // nothing to read and is refused, "12x" fails because reading stops early, and a number too
    // big for a long long fails through ec.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && b != e;
}

// A finite number: decimal, or C's %a form as the recorder writes floats (never inf or nan).
bool realWord(const script::Word& w, double& out) {
    if (w.quoted || w.text.empty()) return false;
    // strtod alone would also take leading spaces, "inf" and "nan". This filter lets through only
    // the characters of decimal and %a numbers; the e of an exponent passes as a hex digit.
    for (char c : w.text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '.' && c != '+' && c != '-' &&
            c != 'x' && c != 'X' && c != 'p' && c != 'P')
            return false;
    errno = 0;
    char* stop = nullptr;
    out = std::strtod(w.text.c_str(), &stop);
    // The whole word must be consumed. The last test refuses a number such as 1e39, which a double
    // holds but a float doesn't, because events store floats.
    return stop == w.text.c_str() + w.text.size() && std::isfinite(out) &&
           std::isfinite(static_cast<float>(out));
}

// Hashes stay text after reading, so only the lowercase spelling that hashText produces is
// accepted; otherwise one value could have two unequal texts.
bool hashWord(const script::Word& w) {
    if (w.quoted || w.text.size() != 16) return false;
    for (char c : w.text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The script lines a recording may hold: those that act on the game directly.
bool recordable(script::Kind k) {
    using script::Kind;
    // A new script command that the recorder is to write has to be added here too, or its
    // recordings won't read back.
    return k == Kind::Call || k == Kind::Place || k == Kind::PrefSet || k == Kind::PrefDelete ||
           k == Kind::Load;
}

// The checked values of a line's words, in order.
struct Values {
    std::vector<long long> whole;
    std::vector<double> real;
    std::vector<std::string> text;
};

// Checks `words` (the name already matched) against `args`; the reason for the first bad word
// in `why`.
bool checkArgs(const std::vector<script::Word>& words, std::size_t first,
               const std::vector<ArgForm>& args, const std::string& usage, Values& v,
               std::string& why) {
    // Callers make sure that `first` is no greater than the word count; the subtraction is
    // unsigned and would wrap around otherwise.
    if (words.size() - first != args.size()) {
        why = "usage: " + usage;
        return false;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const script::Word& w = words[first + i];
        const ArgForm& a = args[i];
        auto bad = [&](const std::string& what) {
            why = "'" + w.text + "' is not " + what + " (" + usage + ")";
            return false;
        };
        switch (a.type) {
            case Arg::Frame:
            case Arg::Whole:
            case Arg::Flag: {
                long long n = 0;
                // Flag and Frame replace the form's limits, which they leave at zero. The
                // comparison below turns n into a double, but the limits are small enough that
                // rounding a huge n can't bring it into range.
                double min = a.type == Arg::Flag ? 0 : a.type == Arg::Frame ? 0 : a.min;
                double max = a.type == Arg::Flag    ? 1
                             : a.type == Arg::Frame ? script::kMaxFramesInAll
                                                    : a.max;
                if (!wholeWord(w, n)) return bad("a whole number");
                if (n < min || n > max)
                    return bad(a.type == Arg::Flag
                                   ? "1 or 0"
                                   : "within " + rangeText(min) + " to " + rangeText(max));
                v.whole.push_back(n);
                break;
            }
            case Arg::Real: {
                double x = 0;
                if (!realWord(w, x)) return bad("a finite number");
                if (x < a.min || x > a.max)
                    return bad("within " + rangeText(a.min) + " to " + rangeText(a.max));
                v.real.push_back(x);
                break;
            }
            // Taken as they are: whether a script line is quoted and holds one permitted command
            // is decided in readRecording.
            case Arg::Text:
            case Arg::Script: v.text.push_back(w.text); break;
            case Arg::Hash:
                if (!hashWord(w)) return bad("a hash of 16 hex digits");
                v.text.push_back(w.text);
                break;
        }
    }
    return true;
}

}  // namespace

// Expects a fresh `r` whose end is still negative. On false, `error` names the line and `r` holds
// whatever was read before it, so use `r` only after true. A null `scripts` refuses script lines
// altogether.
bool readRecording(std::string_view text, long maxFrames, const ScriptLines* scripts, Recording& r,
                   std::string& error) {
    std::string why;
    int lineNo = 0;
    // A line is at most one event: no growing (and copying) the list as it fills.
    r.events.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    // Returns false so that callers can report and leave in one statement, `return bad(...)`.
    auto bad = [&](const std::string& reason) {
        error = "line " + std::to_string(lineNo) + ": " + reason;
        return false;
    };
    std::map<std::string, std::uint32_t> textIds;
    std::map<std::string, std::size_t> scriptIds;
    // Gives each different text the next index in r.texts: the first new name gets 0, the second
    // 1, and a repeated one keeps its index. Events stay small because they hold the index, not
    // the string.
    auto textId = [&](const std::string& t) {
        auto [it, added] = textIds.emplace(t, static_cast<std::uint32_t>(r.texts.size()));
        if (added) r.texts.push_back(t);
        return it->second;
    };
    // The upper limit is the largest 32-bit unsigned value, so the cast to the seed's type below
    // loses nothing.
    const LineForm seedForm{"seed", Event::Key, {{Arg::Whole, 0, 4294967295.0}}};
    const LineForm prefForm{"pref", Event::Key, {{Arg::Text}, {Arg::Whole, kIntMin, kIntMax}}};
    const LineForm markForm{"hash", Event::Key, {{Arg::Frame}, {Arg::Hash}}};
    const LineForm endForm{"end", Event::Key, {{Arg::Frame}, {Arg::Hash}}};
    long lastFrame = 0;    // frames only go forward through the file
    bool started = false;  // a frame line was read: the session's start lines are over
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t stop = text.find('\n', pos);
        if (stop == std::string::npos) stop = text.size();
        std::string_view line(text.data() + pos, stop - pos);
        pos = stop + 1;
        ++lineNo;
        // Checked before the line is split, so an overlong line costs no word list.
        if (line.size() > kMaxLineBytes)
            return bad("longer than " + std::to_string(kMaxLineBytes) + " bytes");
        if (lineNo == 1) {
            // Compared as raw text, so even a trailing space or carriage return makes the file
            // unrecognised.
            if (line != kHeader) return bad("not a paperdoor recording");
            continue;
        }
        // A non-negative end means that the end line was read; nothing may follow it, not even an
        // empty line.
        if (r.end >= 0) return bad("a line after the end line");
        auto words = script::splitWords(line, why);
        if (!words || words->empty()) return bad(why.empty() ? "an empty line" : why);
        const auto& w = *words;
        const std::string& first = w[0].text;
        Values v;
        auto check = [&](const LineForm& f, std::size_t from) {
            return checkArgs(w, from, f.args, formText(f), v, why) || bad(why);
        };
        // Equal frames pass, since several inputs can precede one frame: 5, 5, 7 is accepted and a
        // following 6 is refused. Hash lines move the same mark, which suits the recorder: after
        // `hash 60` its next input is stamped 60.
        auto frameAt = [&](long frame) {
            if (frame < lastFrame)
                return bad("frame " + std::to_string(frame) + " comes after frame " +
                           std::to_string(lastFrame));
            lastFrame = frame;
            started = true;
            return true;
        };
        auto startLine = [&] {
            return !started || bad("'" + first + "' belongs before the first frame's lines");
        };
        // Names are quoted and keywords are not, so a quoted "seed" must not be taken for the
        // keyword.
        if (w[0].quoted) return bad("unknown line");
        if (first == "seed") {
            if (!startLine() || !check(seedForm, 1)) return false;
            r.seed = static_cast<std::uint32_t>(v.whole[0]);
        } else if (first == "pref") {
            if (!startLine() || !check(prefForm, 1)) return false;
            r.prefs.emplace_back(v.text[0], static_cast<int>(v.whole[0]));
        } else if (first == "version" || first == "assets") {
            // An empty value (a digest that could not be made) is left unchecked.
            const LineForm form{first.c_str(), Event::Key, {{Arg::Text}}};
            if (!startLine() || (w.size() > 1 && !check(form, 1))) return false;
            (first == "version" ? r.version : r.assets) = w.size() > 1 ? v.text[0] : "";
        } else if (first == "hash" || first == "end") {
            if (!check(first == "end" ? endForm : markForm, 1)) return false;
            long frame = static_cast<long>(v.whole[0]);
            if (!frameAt(frame)) return false;
            if (first == "end") {
                r.end = frame;
                r.endHash = v.text[0];
            } else {
                if (frame == 0) return bad("a hash of frame 0 (hashes follow a frame)");
                // Looking at the last hash is enough to find a duplicate, because frames never go
                // backwards.
                if (!r.hashes.empty() && r.hashes.back().first == frame)
                    return bad("a second hash of frame " + std::to_string(frame));
                r.hashes.emplace_back(frame, v.text[0]);
            }
        } else {
            long long frame = 0;
            if (!wholeWord(w[0], frame)) return bad("unknown line '" + first + "'");
            // The frame number stands outside the event's form, so checkArgs never sees it and its
            // range is tested here, before the casts to long below.
            if (frame < 0 || frame > script::kMaxFramesInAll)
                return bad("frame " + first + " is not within 0 to " +
                           std::to_string(script::kMaxFramesInAll));
            if (w.size() < 2) return bad("an event line without its event");
            const LineForm* form = nullptr;
            for (const LineForm& f : eventForms())
                if (!w[1].quoted && w[1].text == f.word) form = &f;
            if (!form) return bad("unknown event '" + w[1].text + "'");
            // The arguments start at the third word, after the frame and the event's name. They
            // are checked first, so a malformed line doesn't move the frame mark.
            if (!check(*form, 2) || !frameAt(static_cast<long>(frame))) return false;
            Event e;
            e.frame = static_cast<long>(frame);
            e.kind = form->kind;
            // The fields a, b, x and y mean something different for each kind: a key puts its code
            // in a and its flag in b, a window its two sizes in a and b, a pointer its id in a and
            // its position in x and y.
            switch (e.kind) {
                case Event::Key:
                    e.a = static_cast<int>(v.whole[0]);
                    e.b = static_cast<int>(v.whole[1]);
                    break;
                case Event::Axis:
                case Event::AxisClear:
                case Event::Button:
                    e.name = textId(v.text[0]);
                    e.source = textId(v.text[1]);
                    // Tested after the names are added, so the table may hold 256 entries and the
                    // line that brings the 257th is refused.
                    if (r.texts.size() > kMaxNames)
                        return bad("more than " + std::to_string(kMaxNames) +
                                   " different axis, button and source names");
                    if (e.kind == Event::Axis) e.x = static_cast<float>(v.real[0]);
                    if (e.kind == Event::Button) e.b = static_cast<int>(v.whole[0]);
                    break;
                case Event::ReleaseAll: break;
                case Event::Down:
                case Event::Move:
                case Event::Up:
                    e.a = static_cast<int>(v.whole[0]);
                    e.x = static_cast<float>(v.real[0]);
                    e.y = static_cast<float>(v.real[1]);
                    break;
                case Event::Cancel:
                case Event::Nav:
                case Event::Capture: e.a = static_cast<int>(v.whole[0]); break;
                case Event::Window:
                    e.a = static_cast<int>(v.whole[0]);
                    e.b = static_cast<int>(v.whole[1]);
                    break;
                case Event::Script: {
                    if (!scripts) return bad("a player's session holds inputs only");
                    // checkArgs has already made sure that there is a third word, but it accepts
                    // an unquoted one, so quoting is tested here.
                    if (!w[2].quoted) return bad("a script line must be quoted");
                    // The index is reserved before the line is parsed. That leaves no stale entry
                    // in use, because any failure below ends the whole read. A repeated line skips
                    // the parse and shares the first one's script.
                    auto [it, added] = scriptIds.emplace(v.text[0], r.scripts.size());
                    if (added) {
                        auto s = scripts->parse(v.text[0], why);
                        if (!s || s->commands.size() != 1)
                            return bad("the script line " + eng::quoteText(v.text[0]) +
                                       " is not one command" +
                                       (s ? std::string() : " (" + why + ")"));
                        if (!recordable(s->commands[0].kind))
                            return bad("the script line " + eng::quoteText(v.text[0]) +
                                       " is not one a recording holds (call, place, pref, "
                                       "load)");
                        // These two lists grow together: scriptLines[i] is the line where
                        // scripts[i] first appeared.
                        r.scripts.push_back(std::move(*s));
                        r.scriptLines.push_back(lineNo);
                    }
                    e.a = static_cast<int>(it->second);
                    break;
                }
                case Event::Dt: e.x = static_cast<float>(v.real[0]); break;
            }
            r.events.push_back(e);
        }
    }
    // The recorder writes its end line only when it is destroyed, so a session that stopped
    // abruptly leaves a file without one.
    if (r.end < 0) return bad("no end line: the recording was cut short");
    // Testing the end frame covers the events and hashes too, as none can lie beyond it. With
    // maxFrames at 60, a recording ending at 100 is refused here.
    if (r.end > maxFrames)
        return bad("the recording runs " + std::to_string(r.end) + " frames, more than the " +
                   std::to_string(maxFrames) + " this replay allows");
    return true;
}

}  // namespace app::recording
