/*
 * Reads a line-based text file of glyph outlines and draws single lines of text by building an SVG
 * document and handing it to SDL_image. Parsing fills the metrics, glyph and kerning tables once,
 * and the const methods then only read them. Measuring and drawing walk the code points with the
 * same rounded steps, so the ink lands inside the width reported earlier. Heights and baselines
 * come from the face's metrics, scaled from font units to the pixel size.
 */
#include "engine/render/outline_font.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/file_read.hpp"

namespace eng {

namespace {

// Whole pixels above a length in font units, as TrueType metrics are rounded.
// The rasteriser's RGBA bytes (SDL_PIXELFORMAT_ABGR8888) in the order the text blocks are made
// in (ARGB8888): swapped here, so that putting a line in its block is a plain copy, which the
// page's lean SDL has without its converting blitters.
SDL_Surface* toArgb(SDL_Surface* s) {
    // Takes ownership of `s`, which is freed even when the new surface cannot be made; the caller
    // then gets null. Bytes 10 20 30 FF (hex) in memory become the value 0xFF102030.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        for (int y = 0; y < s->h; ++y) {
            // Rows are found by each surface's own pitch, since either may pad its rows beyond
            // four bytes a pixel.
            const auto* from = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
            for (int x = 0; x < s->w; ++x, from += 4)
                to[x] =
                    Uint32{from[3]} << 24 | Uint32{from[0]} << 16 | Uint32{from[1]} << 8 | from[2];
        }
    }
    SDL_FreeSurface(s);
    return out;
}

// The small allowance keeps floating-point noise from adding a pixel: 24.0000000001 gives 24,
// while 24.01 gives 25.
int ceilPixels(double v) {
    return static_cast<int>(std::ceil(v - 1e-9));
}

// The next space-separated field of `line` from `at`, or empty at the end.
std::string_view field(std::string_view line, std::size_t& at) {
    while (at < line.size() && line[at] == ' ') ++at;
    std::size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    return line.substr(start, at - start);
}

// Accepts a field only when all of it is a number: "12x" stops at the x and fails, and so does an
// empty field, which is how a record that ends early is caught. The copy supplies the terminator
// strtol needs.
bool integer(std::string_view s, long& out) {
    if (s.empty() || s.size() > 20) return false;
    std::string copy(s);
    char* end = nullptr;
    out = std::strtol(copy.c_str(), &end, 10);
    return end && *end == '\0';
}

}  // namespace

std::unique_ptr<OutlineFont> OutlineFont::load(const std::string& path, std::string& error) {
    std::string text, why;
    if (!readWholeFile(path, kMaxSceneBytes, text, why)) {
        error = fileError(path, why);
        return nullptr;
    }
    // Parse errors know only the line number, so the path is put in front here.
    auto font = parse(text, error);
    if (!font) error = path + ": " + error;
    return font;
}

std::unique_ptr<OutlineFont> OutlineFont::parse(std::string_view text, std::string& error) {
    auto font = std::unique_ptr<OutlineFont>(new OutlineFont);
    bool header = false, metrics = false;
    int lineNo = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // A last line without a newline moves `start` to the end of the text, which ends the loop.
        start = nl == std::string_view::npos ? text.size() : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        // Returns a null pointer so that a failing record can set the error and leave in one
        // statement.
        auto bad = [&](const char* what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return nullptr;
        };
        std::size_t at = 0;
        std::string_view kind = field(line, at);
        if (!header) {
            if (line != "paperdoor-outlines 1") return bad("not an outline font");
            header = true;
            continue;
        }
        if (kind == "em") {
            long v[4];
            for (int i = 0; i < 4; ++i) {
                // Names are skipped without being checked, so the order of the values is what
                // counts: em, ascent, descent, height.
                if (i > 0) field(line, at);  // the value's name ("em" was the record's)
                if (!integer(field(line, at), v[i]))
                    return bad("expected em, ascent, descent, height");
            }
            // Every scale divides by em, so zero must never get through. Descent is normally
            // negative and is not tested.
            if (v[0] <= 0 || v[3] <= 0) return bad("em and height must be positive");
            font->em_ = static_cast<int>(v[0]);
            font->ascent_ = static_cast<int>(v[1]);
            font->descent_ = static_cast<int>(v[2]);
            font->height_ = static_cast<int>(v[3]);
            metrics = true;
        } else if (kind == "g") {
            long code = 0, advance = 0;
            if (!integer(field(line, at), code) || !integer(field(line, at), advance) || code < 0 ||
                code > 0x10FFFF)
                return bad("expected a glyph: g CODE ADVANCE PATH");
            while (at < line.size() && line[at] == ' ') ++at;
            // The path is the rest of the line, spaces included, and may be empty, as for a space.
            // A repeated code replaces the earlier glyph.
            font->glyphs_[static_cast<char32_t>(code)] =
                Glyph{static_cast<int>(advance), std::string(line.substr(at))};
        } else if (kind == "k") {
            long a = 0, b = 0, v = 0;
            if (!integer(field(line, at), a) || !integer(field(line, at), b) ||
                !integer(field(line, at), v))
                return bad("expected kerning: k LEFT RIGHT ADJUSTMENT");
            font->kerning_[{static_cast<char32_t>(a), static_cast<char32_t>(b)}] =
                static_cast<int>(v);
        } else {
            return bad("unknown record");
        }
    }
    if (!header || !metrics) {
        error = header ? "no metrics" : "not an outline font";
        return nullptr;
    }
    // Glyph 0 stands in for characters the face lacks. A file without one gets a blank half an em
    // wide, so the lookup in glyph() cannot throw.
    font->glyphs_.try_emplace(0, Glyph{font->em_ / 2, ""});
    return font;
}

int OutlineFont::lineSkip(int pixelSize) const {
    return ceilPixels(height_ * scale(pixelSize));
}

int OutlineFont::height(int pixelSize) const {
    // Descent is subtracted because it lies below the baseline as a negative number: with em 2048,
    // ascent 1901 and descent -483, size 16 gives 18.625, so 19 pixels.
    return ceilPixels((ascent_ - descent_) * scale(pixelSize));
}

int OutlineFont::ascent(int pixelSize) const {
    return ceilPixels(ascent_ * scale(pixelSize));
}

const OutlineFont::Glyph& OutlineFont::glyph(char32_t code) const {
    auto it = glyphs_.find(code);
    return it != glyphs_.end() ? it->second : glyphs_.at(0);
}

int OutlineFont::kerning(char32_t left, char32_t right) const {
    auto it = kerning_.find({left, right});
    return it == kerning_.end() ? 0 : it->second;
}

int OutlineFont::width(std::string_view text, int pixelSize) const {
    const double s = scale(pixelSize);
    long x = 0;
    char32_t prev = 0;
    forEachCodePoint(text, [&](char32_t c) {
        // Kerning and advance are rounded separately, and render() must do exactly the same or its
        // glyphs drift from this width. `prev` is 0 at the start, so the first glyph has no
        // kerning.
        if (prev) x += std::lround(kerning(prev, c) * s);
        x += std::lround(glyph(c).advance * s);
        prev = c;
    });
    return static_cast<int>(std::max(0L, x));
}

SDL_Surface* OutlineFont::render(std::string_view text, int pixelSize, std::uint32_t rgb) const {
    const int w = width(text, pixelSize), h = height(pixelSize);
    if (w <= 0 || h <= 0) return nullptr;
    const double s = scale(pixelSize);
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\">"
                  "<g fill=\"#%06x\">",
                  w, h, static_cast<unsigned>(rgb & 0xffffff));
    std::string doc = buf;
    long x = 0;
    char32_t prev = 0;
    const int base = ascent(pixelSize);
    bool inked = false;
    forEachCodePoint(text, [&](char32_t c) {
        if (prev) x += std::lround(kerning(prev, c) * s);
        const Glyph& g = glyph(c);
        if (!g.path.empty()) {
            // The negative vertical scale turns the font's upward y into SVG's downward y, and the
            // offset puts the font's y = 0 on the baseline. The path is appended apart from `buf`,
            // as its length has no bound.
            std::snprintf(buf, sizeof buf, "<path transform=\"matrix(%.9g 0 0 %.9g %ld %d)\" d=\"",
                          s, -s, x, base);
            doc += buf;
            doc += g.path;
            doc += "\"/>";
            inked = true;
        }
        x += std::lround(g.advance * s);
        prev = c;
    });
    doc += "</g></svg>";
    SDL_Surface* out = nullptr;
    if (inked) {
        // The stream reads `doc` in place, so the string must stay unchanged until the stream is
        // closed.
        if (SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()))) {
            out = IMG_LoadSizedSVG_RW(rw, w, h);
            SDL_RWclose(rw);
        }
        // toArgb() assumes four bytes a pixel in R, G, B, A order, and callers rely on the
        // measured size, so any other result counts as a failure.
        if (out &&
            (out->w != w || out->h != h || out->format->format != SDL_PIXELFORMAT_ABGR8888)) {
            SDL_FreeSurface(out);
            out = nullptr;
        }
        if (out) out = toArgb(out);
    } else {
        // Only spaces: the width without ink.
        out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out) SDL_FillRect(out, nullptr, 0);
    }
    return out;
}

}  // namespace eng
