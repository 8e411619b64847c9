#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

struct SDL_Surface;

namespace eng {

/// A face as glyph outlines in SVG's path syntax (web/font_outlines.py writes them from the
/// TrueType font), drawn with the SVG rasteriser that draws the art: text without a font engine.
/// Metrics follow the TrueType text's: a line is the face's height rounded up to whole pixels,
/// the baseline its ascent rounded up, and each glyph advances by whole pixels, as hinted text
/// does, so blocks come out the size the desktop makes them (within a pixel or two).
class OutlineFont {
public:
    /// The face in the file at `path`; null, with `error` set, when it cannot be read.
    static std::unique_ptr<OutlineFont> load(const std::string& path, std::string& error);
    /// The same from the file's text.
    static std::unique_ptr<OutlineFont> parse(std::string_view text, std::string& error);

    int lineSkip(int pixelSize) const;
    /// Height of a rendered line, and where its baseline is, from the top.
    int height(int pixelSize) const;
    int ascent(int pixelSize) const;
    /// Width in pixels of one line of UTF-8 text (no tabs or line breaks).
    int width(std::string_view text, int pixelSize) const;
    /// The line drawn in `rgb` (0xRRGGBB) on transparent, width(text) × height() pixels, in
    /// SDL_PIXELFORMAT_ARGB8888; null for an empty line or when the rasteriser fails.
    SDL_Surface* render(std::string_view text, int pixelSize, std::uint32_t rgb) const;
    /// Whether the face has its own glyph for `code` (others are drawn as the missing glyph).
    bool has(char32_t code) const { return glyphs_.count(code) > 0; }

private:
    struct Glyph {
        int advance = 0;
        std::string path;
    };
    const Glyph& glyph(char32_t code) const;
    int kerning(char32_t left, char32_t right) const;
    double scale(int pixelSize) const { return static_cast<double>(pixelSize) / em_; }

    int em_ = 2048, ascent_ = 0, descent_ = 0, height_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::map<std::pair<char32_t, char32_t>, int> kerning_;
};

/// The code points of UTF-8 text; a byte that starts no valid sequence counts as U+FFFD.
template <typename F>
void forEachCodePoint(std::string_view s, F&& f) {
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t c = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
        std::size_t j = i + 1;
        for (int k = 0; k < more && j < s.size(); ++k, ++j) {
            auto n = static_cast<unsigned char>(s[j]);
            if ((n & 0xC0) != 0x80) {
                more = -1;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        if (more < 0 || j - i != static_cast<std::size_t>(more) + 1) {
            f(char32_t{0xFFFD});
            i = more < 0 ? i + 1 : j;
            continue;
        }
        f(c);
        i = j;
    }
}

}  // namespace eng
