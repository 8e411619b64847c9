/*
 * Keeps named integers in memory and writes the whole set out as text after each setInt or
 * deleteKey. The constructor picks the backing, a file or a Storage with read and write functions,
 * and loads from it; save later turns to the same one. serialize and parse are two halves of one
 * format: a header line, one line per key and an end line with a checksum over all that precedes
 * it. Text that fails a check in parse is refused whole, so values_ takes either a complete set or
 * nothing.
 */
#include "engine/base/prefs.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/base/log.hpp"

namespace eng {

static_assert(sizeof(int) == 4, "prefs values are stored as 32-bit ints");

namespace {

using Values = std::map<std::string, int, std::less<>>;

// Name and version in one: a change here makes parse refuse files already saved.
constexpr std::string_view kHeader = "paperdoor-prefs 1";
constexpr std::string_view kEndTag = "end ";

// Entry i is what eight single-bit steps make of byte i, so crc32 can take a byte at a time; 128
// shifts down to 1 and then ends as 0xEDB88320.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

// Standard CRC-32 (as zlib and `crc32` compute it), so a hand-edited file can be re-sealed
// with ordinary tools.
std::uint32_t crc32(std::string_view data) {
    static constexpr auto table = makeCrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Space and newline separate fields and lines, and '%' starts an escape, so none of them may
// appear raw in a key. Bytes from 0x80 up pass, which leaves UTF-8 keys readable.
bool mustEscape(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '%';
}

std::string escapeKey(std::string_view key) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (mustEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes that escapeKey would have encoded are refused raw: the writer never produces them.
std::optional<std::string> unescapeKey(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            // Two digits must follow the '%', so a key ending in "%4" is refused.
            if (i + 2 >= s.size()) return std::nullopt;
            int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (mustEscape(c)) {
            return std::nullopt;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string serialize(const Values& values) {
    std::string text(kHeader);
    text += '\n';
    for (const auto& [key, value] : values) {
        text += escapeKey(key);
        text += ' ';
        text += std::to_string(value);
        text += '\n';
    }
    // Eight digits and the terminator; the zero padding matters, as parse insists on eight.
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08x", static_cast<unsigned>(crc32(text)));
    text += kEndTag;
    text += sum;
    text += '\n';
    return text;
}

// Parses a whole file; on failure returns nullopt and says why in `why`.
std::optional<Values> parse(std::string_view text, std::string& why) {
    // A file whose line ends were turned into CRLF ones (copied through a tool that does that)
    // reads as it was written: no line of the format ends in '\r'.
    std::string lf;
    if (text.find("\r\n") != std::string_view::npos) {
        lf.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
        // `text` now views `lf`, which therefore has to live until the parse ends.
        text = lf;
    }
    if (text.empty()) {
        why = "empty file";
        return std::nullopt;
    }
    if (text.back() != '\n') {
        why = "last line incomplete";
        return std::nullopt;
    }
    // The search starts before the final newline to find where the last line begins; with no
    // earlier newline that line starts at 0.
    std::size_t prevNl = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string::npos;
    std::size_t endStart = prevNl == std::string_view::npos ? 0 : prevNl + 1;
    std::string_view endLine = text.substr(endStart, text.size() - 1 - endStart);
    std::uint32_t stored = 0;
    // The min keeps substr from throwing on a line shorter than the tag.
    std::string_view sumText = endLine.substr(std::min(endLine.size(), kEndTag.size()));
    auto [ptr, ec] = std::from_chars(sumText.data(), sumText.data() + sumText.size(), stored, 16);
    if (!endLine.starts_with(kEndTag) || sumText.size() != 8 || ec != std::errc{} ||
        ptr != sumText.data() + sumText.size()) {
        why = "no end line, probably truncated";
        return std::nullopt;
    }
    std::string_view body = text.substr(0, endStart);
    // Checked before the header, so a wrong header is reported as such only in text whose checksum
    // holds.
    if (crc32(body) != stored) {
        why = "checksum mismatch";
        return std::nullopt;
    }
    if (!body.starts_with(kHeader) || body.size() <= kHeader.size() ||
        body[kHeader.size()] != '\n') {
        why = "not a paperdoor prefs file or unknown version";
        return std::nullopt;
    }

    Values values;
    std::size_t pos = kHeader.size() + 1;
    int lineNo = 1;
    while (pos < body.size()) {
        ++lineNo;
        std::size_t nl = body.find('\n', pos);  // body always ends with '\n' here
        std::string_view line = body.substr(pos, nl - pos);
        pos = nl + 1;
        auto bad = [&](const char* what) {
            why = "line " + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        std::size_t sp = line.find(' ');
        // Exactly one space is expected, as escaped keys hold none. An empty key is allowed and
        // gives a line that starts with the space.
        if (sp == std::string_view::npos || line.find(' ', sp + 1) != std::string_view::npos)
            return bad("expected 'key value'");
        auto key = unescapeKey(line.substr(0, sp));
        if (!key) return bad("bad key encoding");
        std::string_view num = line.substr(sp + 1);
        int value = 0;
        // from_chars stops at the first character it cannot use, so the end pointer catches "12x"
        // and the error code catches 2147483648.
        auto [p, e] = std::from_chars(num.data(), num.data() + num.size(), value);
        if (num.empty() || e != std::errc{} || p != num.data() + num.size())
            return bad("value is not a 32-bit integer");
        // Two spellings can decode to one key, as "A" and "%41" do, so the test is on the decoded
        // key.
        if (!values.emplace(std::move(*key), value).second) return bad("duplicate key");
    }
    return values;
}

}  // namespace

Prefs::Prefs(std::string path) : file_(std::move(path), "prefs") {
    load();
}

// `file_` gets an empty path and is neither loaded nor saved, as save turns to the storage first.
Prefs::Prefs(Storage storage) : file_({}, "prefs"), storage_(std::move(storage)) {
    loadFromStorage();
}

void Prefs::warnNotKept(std::string_view why) {
    // One warning per object, or each setInt would log again while writes fail.
    if (storageWarned_) return;
    storageWarned_ = true;
    logError("prefs: " + storage_->name + " " + std::string(why) +
             "; the game plays on, but progress will not be kept");
}

void Prefs::loadFromStorage() {
    const std::string& name = storage_->name;
    std::string text;
    if (!storage_->read(name, text)) return warnNotKept("cannot be read here");
    // Nothing saved yet is not damage, though parse would refuse it as an empty file.
    if (text.empty()) return;
    std::string why;
    if (auto v = parse(text, why)) {
        values_ = std::move(*v);
        return;
    }
    // The copy is made now because the next save replaces the damaged text under `name`.
    const std::string aside = name + ".damaged";
    std::string kept =
        storage_->write(aside, text) ? "kept it as " + aside : "could not keep a copy";
    logError("prefs: " + name + " is damaged (" + why + "); " + kept + "; starting empty");
}

void Prefs::saveToStorage() {
    if (!storage_->write(storage_->name, serialize(values_))) warnNotKept("cannot be written");
}

// Falls back from XDG_DATA_HOME to HOME to the working directory; an empty variable counts as
// unset.
std::string Prefs::defaultPath() {
    // Relative XDG values are invalid by the XDG rules and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/paperdoor/prefs.txt";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/paperdoor/prefs.txt";
    return "./paperdoor-prefs.txt";
}

int Prefs::getInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

void Prefs::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), value);
    else
        it->second = value;
    save();
}

// Saves even when the key was absent.
void Prefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    save();
}

bool Prefs::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Prefs::load() {
    file_.load([this](std::string_view text, std::string& why) {
        auto v = parse(text, why);
        // Moving the value out leaves the optional engaged, so has_value still tells whether
        // parsing worked.
        if (v) values_ = std::move(*v);
        return v.has_value();
    });
}

void Prefs::save() {
    if (storage_) return saveToStorage();
    file_.save(serialize(values_));
}

}  // namespace eng
