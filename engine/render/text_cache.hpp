#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace eng {

class OutlineFont;

/// How the lines of a text block line up with each other.
enum class TextAlign : std::uint8_t { Left, Centre, Right };

/// One rasterized text block: glyphs in their colour on transparent.
struct TextImage {
    SDL_Texture* texture = nullptr;  // none for empty text or a missing font
    int w = 0, h = 0;                // the laid-out block, pixels
    /// Where the texture sits in the block: only the inked part is kept, as copying the empty
    /// rest costs as much as copying glyphs.
    int inkX = 0, inkY = 0, inkW = 0, inkH = 0;
};

/// Rasterizes text blocks with one font and keeps the textures, so a label that did
/// not change is never rasterized again. Line breaks start new lines, tabs advance to the next
/// stop of four spaces, and a positive wrap width breaks lines between words.
class TextCache {
public:
    TextCache(SDL_Renderer* renderer, std::string fontPath);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    /// The block for `text` at `pixelSize` in colour `rgb` (0xRRGGBB), wrapped at `wrapWidth`
    /// pixels (0: no wrapping). The colour is baked in: tinting while copying costs several times
    /// more on a software target than the copy itself.
    TextImage get(std::string_view text, int pixelSize, int wrapWidth, TextAlign align,
                  std::uint32_t rgb = 0xffffff);
    /// The pixel size of the block get() would make (its w and h), without rasterizing it:
    /// where the text can land, for what is off screen. Kept, like the blocks themselves.
    void blockSize(std::string_view text, int pixelSize, int wrapWidth, int& w, int& h);
    /// Lines of `text` after wrapping, as they would be drawn (for tests and layout).
    std::vector<std::string> layout(std::string_view text, int pixelSize, int wrapWidth);
    /// Pixel height of one line at `pixelSize` (0 without a font).
    int lineHeight(int pixelSize);
    /// Drops textures unused for a while; call once per drawn frame.
    void endFrame();
    std::size_t size() const { return entries_.size(); }
    /// How many blocks were rasterized since creation (benchmarks check the cache works).
    std::uint64_t rasterized() const { return rasterized_; }

private:
    struct Entry {
        TextImage image;
        std::uint64_t lastUsed = 0;
    };
    /// Makes `pixelSize` the size the calls below measure and draw at; false without a font.
    bool font(int pixelSize);
    int skip() const;
    int segmentWidth(const std::string& seg) const;
    SDL_Surface* renderSegment(const std::string& seg, std::uint32_t rgb) const;
    int width(std::string_view line);
    int tabStop();
    TextImage rasterize(std::string_view text, int pixelSize, int wrapWidth, TextAlign align,
                        std::uint32_t rgb);

    SDL_Renderer* renderer_;
    std::string fontPath_;
#ifndef PAPERDOOR_NO_TTF
    TTF_Font* font_ = nullptr;  // one face, resized as needed: opening one per size is slow
#endif
    std::unique_ptr<OutlineFont> outlines_;  // or the face as outlines (a "*.outlines" file)
    int fontSize_ = 0;
    std::map<int, int> tabStops_;  // pixel size → width of a tab stop
    bool fontMissing_ = false;
#ifndef PAPERDOOR_NO_TTF
    bool ttfStarted_ = false;
#endif
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, std::pair<int, int>> sizes_;  // of blockSize
    std::string key_;
    std::uint64_t frame_ = 0, rasterized_ = 0;
};

}  // namespace eng
