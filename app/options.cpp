/*
 * Turns command line words into an Options value, or into one error message. spelled() first
 * rewrites the `--opt=value` forms into separate words, so the main loop in parseOptions() handles
 * a single form. The loop checks each value as it reads it, with number() and toolOption() doing
 * the conversions, and rules between options are tested after the loop. The help and version texts
 * are built here too.
 */
#include "app/options.hpp"

#include <charconv>
#include <cstdlib>

namespace app {

// parseOptions() does not read this text, so an option added there has to be described here by
// hand.
const char* usage() {
    return "usage: paperdoor [options]\n"
           "  --headless          run without a window (silent, fixed 1/60 s frames)\n"
           "  --frames N          stop after N frames\n"
           "  --script FILE       play a script headless (see docs/scripting.md)\n"
           "  --prefs PATH        preference file to use (and keep)\n"
           "  --seed N            seed of the random source\n"
           "  --assets DIR        folder with scenes/ and resources/\n"
           "  --window W H        the headless screen in pixels (default 1280 720)\n"
           "  --screenshot PATH   write the last frame as a PNG of that size\n"
           "  --render-audio DIR  write every sound and tune to DIR as WAV files, then stop\n"
           "  --mix-out WAV       with --script: write the mix as the sound device gets it\n"
           "  --ads test          show the visible stand-in ads in the window\n"
           "  --board URL         play on the online leaderboard at URL (http:// or https://)\n"
           "  --watch FILE        watch a recording played back (back key or Close ends it)\n"
           "  --from-level L      with --watch: from level L's start (what comes before unseen)\n"
           "  --verbose           echo the game's information lines on standard error\n"
           "  --new-game          forget the level reached (sound, music and skin are kept)\n"
           "  --version           print the version\n"
           "  --record FILE       record every input, the seed and state hashes to FILE\n"
           "  --replay FILE       play a recording headless and print its final state hash\n"
           "  --account FILE      with --replay: write the levels it started, cleared, skipped\n"
           "  --soak SECONDS      play randomly (seeded by --seed) for SECONDS of game, headless\n"
           "  --help              this text\n"
           "A value may also follow its option after =: --seed=7, --window=800x600.\n";
}

#ifndef PAPERDOOR_VERSION
// This has to be a string literal, because versionText() joins it to its neighbours at compile
// time.
#define PAPERDOOR_VERSION "0"
#endif

std::string helpText(const std::string& prefsPath) {
    // The first operand is made a std::string because two C strings cannot be added with +.
    return std::string(usage()) + "\nProgress and settings are kept in " + prefsPath +
           "\n(set XDG_DATA_HOME to move it, or --prefs PATH for one run).\n";
}

std::string versionText() {
    return "paperdoor " PAPERDOOR_VERSION "\n";
}

namespace {
// Reads a whole string as a number. Spaces, a leading plus, an empty string and values too large
// for T are refused, and so is a minus sign when T is unsigned.
template <class T>
bool number(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars stops at the first character it cannot use, so for "12x" it succeeds with p at
    // the x, and the second test refuses it.
    return ec == std::errc() && p == s.data() + s.size();
}
// The reliability tools: session recording and replay, the soak.
bool toolOption(const std::string& a, const std::string& v, Options& o, std::string& error) {
    // An empty value arrives here from a form such as `--record=`; empty members of Options stand
    // for options not given.
    if (v.empty()) {
        error = a + " needs " + (a == "--soak" ? "a number of seconds" : "a path");
        return false;
    }
    if (a == "--record") o.record = v;
    if (a == "--replay") o.replay = v;
    if (a == "--account") o.account = v;
    if (a == "--soak") {
        char* end = nullptr;
        o.soakSeconds = std::strtod(v.c_str(), &end);
        // strtod leaves end at the first unused character, so "90s" fails on the s and "abc" on
        // the a. The test is written as !(x > 0) so that "nan", which compares false with
        // everything, is refused as well; "inf" fails the upper limit.
        if (*end != '\0' || !(o.soakSeconds > 0) || o.soakSeconds > 1e6) {
            error = "--soak: '" + v + "' is not a number of seconds up to 1000000";
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {
// Decides which options may be written with `=`. A new option with a value must be named here as
// well as in parseOptions(), or its `=` form is refused as taking no value.
bool takesValue(const std::string& a) {
    for (const char* v : {"--frames", "--seed", "--window", "--script", "--prefs", "--assets",
                          "--screenshot", "--render-audio", "--mix-out", "--record", "--replay",
                          "--account", "--soak", "--ads", "--board", "--watch", "--from-level"})
        if (a == v) return true;
    return false;
}

// `--opt=value` becomes `--opt value` (`--window=WxH` its two numbers); `--` ends the options.
std::optional<std::vector<std::string>> spelled(const std::vector<std::string>& args,
                                                std::string& error) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // A closing `--` with nothing after it is accepted and dropped, so parseOptions() does
            // not see it.
            if (i + 1 < args.size()) {
                error = "unexpected argument '" + args[i + 1] + "' (the game takes no files)";
                return std::nullopt;
            }
            break;
        }
        const auto eq = a.find('=');
        // Words without leading dashes pass through whole, so a path such as a=b.txt given as a
        // separate word is not split.
        if (a.rfind("--", 0) != 0 || eq == std::string::npos) {
            out.push_back(a);
            continue;
        }
        // The split is at the first `=`, so `--prefs=x=y` gives the name --prefs and the value
        // x=y.
        std::string name = a.substr(0, eq), value = a.substr(eq + 1);
        if (!takesValue(name)) {
            error = name + " takes no value";
            return std::nullopt;
        }
        out.push_back(name);
        const auto x = value.find('x');
        // `--window=800x600` becomes three words. With no x, `--window=800 600` also works,
        // because the height is then the next word. In 8x6x4 the height becomes "6x4", which
        // number() refuses later.
        if (name == "--window" && x != std::string::npos) {
            out.push_back(value.substr(0, x));
            out.push_back(value.substr(x + 1));
        } else {
            out.push_back(value);
        }
    }
    return out;
}
}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& given, std::string& error) {
    Options o;
    auto words = spelled(given, error);
    if (!words) return std::nullopt;
    const std::vector<std::string>& args = *words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as the value and moves i past it, so the loop does not read it as an
        // option. The word is taken whatever it looks like: `--script --headless` makes
        // "--headless" the path. At the end of the line it sets the error and returns null.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this flag, so a bad option elsewhere on the line still wins
            // over the help.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--new-game") {
            o.newGame = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--ads") {
            auto* v = value("a mode (test)");
            if (!v) return std::nullopt;
            if (*v != "test") {
                error = "--ads: '" + *v + "' is not a mode (test)";
                return std::nullopt;
            }
            o.testAds = true;
        } else if (a == "--board") {
            auto* v = value("an address (http://HOST:PORT)");
            if (!v) return std::nullopt;
            if (v->rfind("http://", 0) != 0 && v->rfind("https://", 0) != 0) {
                error = "--board: '" + *v + "' is not an http:// or https:// address";
                return std::nullopt;
            }
            o.board = *v;
        } else if (a == "--from-level") {
            auto* v = value("a level");
            if (!v) return std::nullopt;
            // number() writes straight into the options, which is harmless on failure because o is
            // then discarded. Level 0 is refused since 0 stands for no starting level.
            if (!number(*v, o.fromLevel) || o.fromLevel < 1 || o.fromLevel > 30) {
                error = "--from-level: '" + *v + "' is not a level (1 to 30)";
                return std::nullopt;
            }
        } else if (a == "--frames") {
            auto* v = value("a number of frames");
            if (!v) return std::nullopt;
            // 0 is accepted, but the default of -1, run until quit, cannot be asked for by number.
            if (!number(*v, o.frames) || o.frames < 0) {
                error = "--frames: '" + *v + "' is not a number of frames";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            auto* v = value("a number");
            if (!v) return std::nullopt;
            // The seed is unsigned and 32 bits wide, so -1 and 4294967296 are both refused.
            if (!number(*v, o.seed)) {
                error = "--seed: '" + *v + "' is not a non-negative 32-bit number";
                return std::nullopt;
            }
        } else if (a == "--window") {
            // Both words must exist before they are read: with --window at index 0, the list needs
            // at least three words.
            if (i + 2 >= args.size()) {
                error = "--window needs a width and a height";
                return std::nullopt;
            }
            const std::string &w = args[i + 1], &h = args[i + 2];
            i += 2;
            // Both limits are themselves allowed, so 16 and 8192 pass while 15 and 8193 do not.
            if (!number(w, o.windowW) || !number(h, o.windowH) || o.windowW < kMinWindowSide ||
                o.windowH < kMinWindowSide || o.windowW > kMaxWindowSide ||
                o.windowH > kMaxWindowSide) {
                error = "--window: '" + w + " " + h + "' is not a width and height of " +
                        std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
                        " pixels";
                return std::nullopt;
            }
        } else if (a == "--script" || a == "--prefs" || a == "--assets" || a == "--screenshot" ||
                   a == "--render-audio" || a == "--mix-out" || a == "--watch") {
            auto* v = value("a path");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = a + " needs a path";
                return std::nullopt;
            }
            if (a == "--script") o.script = *v;
            // The flag records that a path was given, which main's prefsPath() tests instead of
            // looking at the path.
            if (a == "--prefs") o.prefs = *v, o.prefsGiven = true;
            if (a == "--assets") o.assets = *v;
            if (a == "--screenshot") o.screenshot = *v;
            if (a == "--render-audio") o.renderAudio = *v;
            if (a == "--mix-out") o.mixOut = *v;
            if (a == "--watch") o.watch = *v;
        } else if (a == "--record" || a == "--replay" || a == "--account" || a == "--soak") {
            auto* v = value(a == "--soak" ? "a number of seconds" : "a path");
            // The null test comes first so that a missing value is not dereferenced; whichever
            // step fails has already set the error.
            if (!v || !toolOption(a, *v, o, error)) return std::nullopt;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // These rules wait until all words are read, so the order does not matter: `--account A
    // --replay R` passes just as the reverse does.
    if (!o.account.empty() && o.replay.empty()) {
        error = "--account needs --replay";
        return std::nullopt;
    }
    if (o.fromLevel > 0 && o.watch.empty()) {
        error = "--from-level needs --watch";
        return std::nullopt;
    }
    if (!o.script.empty() && !o.headless) {
        error = "--script needs --headless";
        return std::nullopt;
    }
    // Together with the check above, this makes --mix-out depend on --headless too.
    if (!o.mixOut.empty() && o.script.empty()) {
        error = "--mix-out needs --script";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
