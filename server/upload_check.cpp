/*
 * Decides whether an uploaded recording is well formed and made with the build the board verifies
 * with, before any replay is run. checkUpload goes through the text once, line by line: a fixed
 * first line, then header lines, then events and hashes in frame order, then one end line. Small
 * helpers split a line into words and check single values. The first problem ends the check with a
 * reason code and a message; only a text that passes everything gets `ok`.
 */
#include "server/upload_check.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

namespace board {

namespace {

// Words of a line: separated by single spaces; a word in double quotes holds printable ASCII
// and the escapes \" and \\ (the recorder quotes names of keys, axes and sources).
std::optional<std::vector<std::string>> words(std::string_view line) {
    // An empty line gives an empty list, not nullopt, so the caller checks for both.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        std::string w;
        // The quotes are dropped, so a quoted word and a plain one with the same characters come
        // out equal. Only a quoted word can hold a space.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash at the end of the line, or before any other character, is
                    // refused, so each escape has one meaning.
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\'))
                        return std::nullopt;
                    c = line[i++];
                }
                if (c < 0x20 || c > 0x7e) return std::nullopt;
                w += c;
            }
            if (!closed) return std::nullopt;
        } else {
            while (i < line.size() && line[i] != ' ') {
                char c = line[i++];
                if (c < 0x21 || c > 0x7e || c == '"') return std::nullopt;
                w += c;
            }
        }
        out.push_back(std::move(w));
        if (i < line.size()) {
            // After a word there must be a space and something behind it. This refuses a space at
            // the end of a line and text stuck to a closing quote, as in "a"b.
            if (line[i] != ' ' || i + 1 == line.size()) return std::nullopt;
            ++i;
        }
    }
    return out;
}

// Reads a whole number that fills the entire word. from_chars takes no leading space or plus sign
// and reports overflow, so "12a", "+5" and a value too big for T all fail.
template <class T>
bool whole(const std::string& s, T& out) {
    if (s.empty() || s.size() > 20) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool hex16(const std::string& s) {
    // Capital letters are refused, as the digest is later compared with the build's as plain text.
    if (s.size() != 16) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A float as the recorder writes it (C's %a), or a plain decimal: finite and within `limit`.
bool real(const std::string& s, double limit) {
    if (s.empty() || s.size() > 40) return false;
    // strtod alone would also take leading spaces, "inf" and "nan"; none of these get past this
    // filter.
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != 'x' && c != 'X' && c != 'p' &&
            c != 'P' && c != '.' && c != '-' && c != '+')
            return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The end pointer must be at the end of the word, so "1.5.2" fails. "0x1.8p+1" is 3 and passes
    // with a limit of 5; "1e999" overflows to infinity and does not.
    return end == s.c_str() + s.size() && std::isfinite(v) && std::fabs(v) <= limit;
}

bool bit(const std::string& s) {
    return s == "0" || s == "1";
}

}  // namespace

UploadCheck checkUpload(std::string_view text, const BuildInfo& build) {
    UploadCheck r;
    auto refuse = [&](const char* reason, std::string message) {
        r.ok = false;
        r.reason = reason;
        r.message = std::move(message);
        return r;
    };
    // Checked before the text is read, so an oversized upload costs no parsing.
    if (text.size() > Limits::kMaxUploadBytes)
        return refuse("too-large", "the recording is larger than " +
                                       std::to_string(Limits::kMaxUploadBytes) + " bytes");
    std::string version, assets;
    bool seed = false, inEvents = false, ended = false;
    int prefs = 0;
    long lastFrame = 0, lastHash = 0;
    std::set<std::string> prefKeys;
    std::size_t pos = 0;
    long lineNo = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        // Every line, the end line included, needs its newline, so an upload cut off in the middle
        // of a line is noticed.
        if (nl == std::string_view::npos)
            return refuse("truncated", "the last line has no end: the recording was cut short");
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        auto at = [&](const std::string& why) {
            return "line " + std::to_string(lineNo) + ": " + why;
        };
        if (line.size() > Limits::kMaxLineBytes)
            return refuse("bad-line", at("the line is too long"));
        // Compared as a whole, before the line is split: other text in this place means the upload
        // is no recording at all and gets its own reason.
        if (lineNo == 1) {
            if (line != "paperdoor-record 1")
                return refuse("not-a-recording", "the first line is not 'paperdoor-record 1'");
            continue;
        }
        if (ended) return refuse("bad-line", at("a line after the end line"));
        auto w = words(line);
        if (!w || w->empty()) return refuse("bad-line", at("not a line of a recording"));
        const std::string& first = (*w)[0];
        const std::size_t n = w->size();
        if (first == "version" || first == "assets" || first == "seed" || first == "pref") {
            // Any event, hash or end line closes the header, so the settings of a session cannot
            // change half way through.
            if (inEvents) return refuse("bad-line", at("a header line after the events began"));
            // A non-empty `version` or `assets` marks that line as already seen. The seed's value
            // is only checked and not kept, so it needs a flag.
            if (first == "version" && n == 2 && version.empty()) {
                version = (*w)[1];
            } else if (first == "assets" && n == 2 && assets.empty() && hex16((*w)[1])) {
                assets = (*w)[1];
            } else if (first == "seed" && n == 2 && !seed) {
                std::uint32_t s = 0;
                if (!whole((*w)[1], s)) return refuse("bad-line", at("a bad seed"));
                seed = true;
            } else if (first == "pref" && n == 3) {
                int v = 0;
                // insert reports false for a key already present, so a repeated preference is
                // refused. The value is tested first, and a bad one never enters the set.
                if ((*w)[1].empty() || !whole((*w)[2], v) || !prefKeys.insert((*w)[1]).second)
                    return refuse("bad-line", at("a bad stored preference"));
                if (++prefs > Limits::kMaxPrefs)
                    return refuse("bad-line", at("more stored preferences than the game keeps"));
            } else {
                return refuse("bad-line", at("a bad or repeated header line"));
            }
            continue;
        }
        if (first == "hash" || first == "end") {
            long f = 0;
            if (n != 3 || !whole((*w)[1], f) || f < 0 || !hex16((*w)[2]))
                return refuse("bad-line", at("a bad " + first + " line"));
            if (f > Limits::kMaxFrames)
                return refuse("too-long", at("the session is longer than " +
                                             std::to_string(Limits::kMaxFrames) + " frames"));
            // Frames may repeat but not go back, while hash frames must rise: after a hash at 600,
            // an event or the end line at 600 is accepted, a second hash at 600 is not.
            if (f < lastFrame || (first == "hash" && f <= lastHash))
                return refuse("bad-line", at("frames out of order"));
            inEvents = true;
            if (first == "end")
                ended = true, r.frames = f;
            else
                lastHash = f;
            lastFrame = f;
            continue;
        }
        long f = 0;
        // Any other line is an event: a frame number, a kind and its arguments.
        if (!whole(first, f) || f < 0 || n < 2)
            return refuse("bad-line", at("not a line of a recording"));
        if (f > Limits::kMaxFrames)
            return refuse("too-long", at("the session is longer than " +
                                         std::to_string(Limits::kMaxFrames) + " frames"));
        if (f < lastFrame) return refuse("bad-line", at("frames out of order"));
        lastFrame = f;
        inEvents = true;
        const std::string& kind = (*w)[1];
        auto arg = [&](std::size_t i) -> const std::string& { return (*w)[i]; };
        int i1 = 0, i2 = 0;
        // Stays false for an unknown kind, so that ends in the same refusal as bad arguments.
        bool good = false;
        if (kind == "script") {
            return refuse("script-line", at("a script line: a player's session holds inputs only"));
        } else if (kind == "key") {
            // The word count is tested first in each case; && then stops before `arg` could read
            // past the end of a short line.
            good = n == 4 && whole(arg(2), i1) && i1 >= 0 && i1 < 512 && bit(arg(3));
        } else if (kind == "axis") {
            good = n == 5 && real(arg(4), 1.0);
        } else if (kind == "axisclear") {
            good = n == 4;
        } else if (kind == "button") {
            good = n == 5 && bit(arg(4));
        } else if (kind == "releaseall") {
            good = n == 2;
        } else if (kind == "down" || kind == "move" || kind == "up") {
            good = n == 5 && whole(arg(2), i1) && real(arg(3), 1e5) && real(arg(4), 1e5);
        } else if (kind == "cancel") {
            good = n == 3 && whole(arg(2), i1);
        } else if (kind == "window") {
            good = n == 4 && whole(arg(2), i1) && whole(arg(3), i2) && i1 >= 16 && i1 <= 8192 &&
                   i2 >= 16 && i2 <= 8192;
        } else if (kind == "dt") {
            // `real` limits only the size, so 0 and negative steps need the second test. "0x1p-6",
            // which is 0.015625, passes. Calling strtod again is fine because `real` has already
            // accepted the word.
            good = n == 3 && real(arg(2), 1.0) && std::strtod(arg(2).c_str(), nullptr) > 0;
        }
        if (!good) return refuse("bad-line", at("a bad '" + kind + "' line"));
    }
    // Tested before the missing end line, or an empty upload would be reported as cut short.
    if (lineNo == 0) return refuse("not-a-recording", "the recording is empty");
    if (!ended) return refuse("truncated", "no end line: the recording was cut short");
    // Tested before the comparisons below, so a recording without these lines is told so and not
    // that its version differs.
    if (version.empty() || assets.empty())
        return refuse("no-build", "the recording does not name the game's version and assets");
    // Both must match exactly, as a replay run with another version or other assets could end
    // differently.
    if (version != build.version)
        return refuse("other-version", "recorded with version " + version +
                                           "; the board verifies with version " + build.version);
    if (assets != build.assets)
        return refuse("other-assets", "recorded with other assets (digest " + assets +
                                          "); the board verifies with " + build.assets);
    r.ok = true;
    return r;
}

}  // namespace board
