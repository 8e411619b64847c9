/*
 * Turns blocks of text into textures that are kept between frames, so unchanged text is not laid
 * out and drawn again. A request builds a key from the text and its settings; on a miss the block
 * is cut into lines, drawn onto a surface, trimmed to its ink and uploaded. Glyphs come from an
 * outline face or from SDL_ttf, and the code above that choice is shared. The measuring helpers
 * work at whatever size was last selected, so font() has to succeed before they are called. Block
 * sizes are remembered separately, without making textures.
 */
#include "engine/render/text_cache.hpp"

#include <SDL.h>
#ifndef PAPERDOOR_NO_TTF
#include <SDL_ttf.h>
#endif

#include <algorithm>

#include "engine/base/log.hpp"
#include "engine/render/outline_font.hpp"
#include "engine/render/texture_ageing.hpp"

namespace eng {

namespace {

constexpr int kTabSpaces = 4;
constexpr std::uint64_t kKeepFrames = 300;  // unused blocks go after about five seconds
constexpr std::size_t kMaxSizes = 1024;     // measured blocks kept; more start over

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// Gives the index of the next character by skipping UTF-8 continuation bytes (10xxxxxx), so a cut
// never splits one. For a two-byte character at 0 it returns 2.
std::size_t utf8Next(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// The smallest rectangle holding every pixel that is not fully transparent.
SDL_Rect inkBounds(const SDL_Surface* s) {
    // The box starts inside out, so the first inked pixel sets all four edges. If x1 is still -1
    // at the end, no pixel had ink and the result has zero width. Pixels are read as 32-bit values
    // with alpha in the top byte, so the surface must be ARGB8888.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                // Rows are visited from the top down, so the latest inked row is the lowest and
                // needs no max.
                y1 = y;
            }
    }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void trimRight(std::string& s) {
    while (!s.empty() && isSpace(s.back())) s.pop_back();
}

bool endsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
    // A face as outlines (the page's) needs no font engine.
    if (endsWith(fontPath_, ".outlines")) {
        std::string error;
        outlines_ = OutlineFont::load(fontPath_, error);
        if (!outlines_) {
            fontMissing_ = true;
            logError("text: cannot open font " + error);
        }
        return;
    }
#ifndef PAPERDOOR_NO_TTF
    ttfStarted_ = TTF_Init() == 0;
    if (!ttfStarted_) logError(std::string("text: cannot start SDL_ttf: ") + TTF_GetError());
#else
    fontMissing_ = true;
    logError("text: cannot open font " + fontPath_ + ": this build draws outline fonts only");
#endif
}

// Textures belong to the renderer, so this has to run while it still exists. The face is closed
// before SDL_ttf is shut down.
TextCache::~TextCache() {
    for (auto& [key, e] : entries_)
        if (e.image.texture) SDL_DestroyTexture(e.image.texture);
#ifndef PAPERDOOR_NO_TTF
    if (font_) TTF_CloseFont(font_);
    if (ttfStarted_) TTF_Quit();
#endif
}

// Selects the size that skip(), segmentWidth(), renderSegment() and tabStop() then use. False
// means there is no usable face and those must not be called.
bool TextCache::font(int pixelSize) {
    if (fontMissing_) return false;
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (outlines_) {
        fontSize_ = pixelSize;
        return true;
    }
#ifndef PAPERDOOR_NO_TTF
    if (!ttfStarted_) return false;
    if (!font_) {
        font_ = TTF_OpenFont(fontPath_.c_str(), pixelSize);
        if (!font_) {
            fontMissing_ = true;  // said once, not every frame
            logError("text: cannot open font " + fontPath_ + ": " + TTF_GetError());
            return false;
        }
        fontSize_ = pixelSize;
    }
    // One open face serves every size. fontSize_ moves only when the change succeeds, so it keeps
    // naming the size the face really has.
    if (pixelSize != fontSize_ && TTF_SetFontSize(font_, pixelSize) == 0) fontSize_ = pixelSize;
    return true;
#else
    return false;
#endif
}

int TextCache::skip() const {
    if (outlines_) return outlines_->lineSkip(fontSize_);
#ifndef PAPERDOOR_NO_TTF
    return TTF_FontLineSkip(font_);
#else
    return 0;
#endif
}

int TextCache::segmentWidth(const std::string& seg) const {
    if (outlines_) return outlines_->width(seg, fontSize_);
    int w = 0;
#ifndef PAPERDOOR_NO_TTF
    TTF_SizeUTF8(font_, seg.c_str(), &w, nullptr);
#endif
    return w;
}

SDL_Surface* TextCache::renderSegment(const std::string& seg, std::uint32_t rgb) const {
    if (outlines_) return outlines_->render(seg, fontSize_, rgb);
#ifndef PAPERDOOR_NO_TTF
    const SDL_Colour ink{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                         static_cast<Uint8>(rgb), 255};
    return TTF_RenderUTF8_Blended(font_, seg.c_str(), ink);
#else
    return nullptr;
#endif
}

int TextCache::lineHeight(int pixelSize) {
    return font(pixelSize) ? skip() : 0;
}

// Kept per font size, since the width of a space changes with it. At least 1, because callers
// divide by it.
int TextCache::tabStop() {
    auto it = tabStops_.find(fontSize_);
    if (it != tabStops_.end()) return it->second;
    int space = segmentWidth(" ");
    return tabStops_[fontSize_] = std::max(1, space * kTabSpaces);
}

int TextCache::width(std::string_view line) {
    int tab = tabStop();
    int x = 0;
    std::size_t start = 0;
    std::string seg;
    if (line.empty()) return 0;
    for (;;) {
        std::size_t t = line.find('\t', start);
        seg.assign(line.substr(start, t == std::string_view::npos ? t : t - start));
        if (!seg.empty()) x += segmentWidth(seg);
        if (t == std::string_view::npos) return x;
        // Moves to the next stop strictly to the right: with stops every 32 pixels, x = 40 goes to
        // 64, and x = 32 also goes to 64.
        x = (x / tab + 1) * tab;
        start = t + 1;
    }
}

// Splits at newlines first, then wraps each paragraph at spaces. A trailing newline gives a last
// empty line, so "a\n" is two lines. Without a wrap width or a font, paragraphs are returned
// whole.
std::vector<std::string> TextCache::layout(std::string_view text, int pixelSize, int wrapWidth) {
    std::vector<std::string> lines;
    bool f = font(pixelSize);
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (wrapWidth <= 0 || !f) {
            lines.emplace_back(para);
        } else {
            std::string line;
            std::size_t i = 0;
            while (i < para.size()) {
                // Takes a run of only spaces or only non-spaces, so the spacing between words is
                // preserved within a line.
                std::size_t j = i;
                bool space = isSpace(para[i]);
                while (j < para.size() && isSpace(para[j]) == space) ++j;
                std::string_view token = para.substr(i, j - i);
                i = j;
                if (space) {
                    // Spaces are added even past the wrap width; they are trimmed if the line ends
                    // there.
                    line += token;
                    continue;
                }
                // The joined line is measured afresh instead of adding widths up, because a tab's
                // width depends on where it falls.
                if (width(line + std::string(token)) <= wrapWidth) {
                    line += token;
                    continue;
                }
                std::string kept = line;
                trimRight(kept);
                // A line holding only indentation is not pushed; its spaces stay in front of the
                // word. Otherwise the line is finished and the word starts a new one.
                if (!kept.empty()) {
                    lines.push_back(kept);
                    line.clear();
                }
                // A word wider than the line is broken between characters.
                std::string word(token);
                while (width(line + word) > wrapWidth) {
                    // At least one character is taken even if it is too wide, so each pass makes
                    // progress. At 10 pixels a character and a wrap of 35, "abcdefgh" becomes
                    // "abc", "def" and "gh".
                    std::size_t cut = utf8Next(word, 0);
                    while (cut < word.size() &&
                           width(line + word.substr(0, utf8Next(word, cut))) <= wrapWidth)
                        cut = utf8Next(word, cut);
                    // The single character left does not fit either. It stays on the current line
                    // and overflows; pushing it here could leave an empty line behind it.
                    if (cut >= word.size()) break;
                    lines.push_back(line + word.substr(0, cut));
                    line.clear();
                    word.erase(0, cut);
                }
                line += word;
            }
            trimRight(line);
            lines.push_back(line);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Gives the size rasterize() would use, so the two must keep the same minimums and line height.
// Three lines with a skip of 20 are 60 high. Empty text or a missing font gives 0 by 0 and is not
// remembered.
void TextCache::blockSize(std::string_view text, int pixelSize, int wrapWidth, int& w, int& h) {
    w = h = 0;
    if (!font(pixelSize) || text.empty()) return;
    key_.assign(text);
    key_.push_back('\0');
    // The numbers go into the key as raw bytes; it is only compared within this process.
    int parts[2] = {pixelSize, wrapWidth};
    key_.append(reinterpret_cast<const char*>(parts), sizeof parts);
    if (auto it = sizes_.find(key_); it != sizes_.end()) {
        w = it->second.first;
        h = it->second.second;
        return;
    }
    // Measured as rasterize() lays the block out.
    std::vector<std::string> lines = layout(text, pixelSize, wrapWidth);
    w = 1;
    for (auto& l : lines) w = std::max(w, width(l));
    h = std::max(1, skip() * static_cast<int>(lines.size()));
    if (sizes_.size() >= kMaxSizes) sizes_.clear();
    sizes_.emplace(key_, std::pair<int, int>{w, h});
}

TextImage TextCache::rasterize(std::string_view text, int pixelSize, int wrapWidth, TextAlign align,
                               std::uint32_t rgb) {
    if (!font(pixelSize) || text.empty()) return {};
    std::vector<std::string> lines = layout(text, pixelSize, wrapWidth);
    std::vector<int> widths;
    int w = 1;
    for (auto& l : lines) {
        widths.push_back(width(l));
        w = std::max(w, widths.back());
    }
    const int lineSkip = skip();
    int h = std::max(1, lineSkip * static_cast<int>(lines.size()));
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!block) return {};
    SDL_FillRect(block, nullptr, 0);

    int tab = tabStop();
    std::string seg;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        // Lines are placed within the widest one, not within wrapWidth: a 60 pixel line in a 100
        // pixel block starts at 20 when centred.
        int x = align == TextAlign::Left     ? 0
                : align == TextAlign::Centre ? (w - widths[n]) / 2
                                             : w - widths[n];
        int x0 = x;
        std::size_t start = 0;
        for (;;) {
            std::size_t t = line.find('\t', start);
            seg.assign(line, start, t == std::string::npos ? t : t - start);
            if (!seg.empty()) {
                if (SDL_Surface* s = renderSegment(seg, rgb)) {
                    // Copies colour and alpha as they are. Blending onto the transparent block
                    // would darken the soft edges of the glyphs.
                    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                    SDL_Rect at{x, static_cast<int>(n) * lineSkip, s->w, s->h};
                    SDL_BlitSurface(s, nullptr, block, &at);
                    x += s->w;
                    SDL_FreeSurface(s);
                }
            }
            if (t == std::string::npos) break;
            // Tab stops count from the line's own start, as width() measures them, so aligned
            // lines keep the measured width.
            x = x0 + ((x - x0) / tab + 1) * tab;
            start = t + 1;
        }
    }
    TextImage image;
    image.w = w;
    image.h = h;
    SDL_Rect inked = inkBounds(block);
    if (inked.w > 0) {
        // Only the inked part is uploaded; inkX and inkY record where it sits inside the full w by
        // h block.
        SDL_Surface* cut =
            SDL_CreateRGBSurfaceWithFormat(0, inked.w, inked.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (cut) {
            SDL_SetSurfaceBlendMode(block, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(block, &inked, cut, nullptr);
            image.texture = SDL_CreateTextureFromSurface(renderer_, cut);
            SDL_FreeSurface(cut);
        }
    }
    SDL_FreeSurface(block);
    if (!image.texture) return image;  // blank text (spaces only) has a size but no ink
    SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
    image.inkX = inked.x;
    image.inkY = inked.y;
    image.inkW = inked.w;
    image.inkH = inked.h;
    ++rasterized_;
    return image;
}

TextImage TextCache::get(std::string_view text, int pixelSize, int wrapWidth, TextAlign align,
                         std::uint32_t rgb) {
    if (text.empty() || pixelSize <= 0) return {};
    key_.assign(text);
    key_ += '\0';
    key_ += std::to_string(pixelSize);
    key_ += ',';
    // All widths of zero or less mean no wrapping, so they share one entry.
    key_ += std::to_string(std::max(wrapWidth, 0));
    key_ += ',';
    key_ += static_cast<char>('0' + static_cast<int>(align));
    key_ += ',';
    // The top byte is left out, so colours that differ only there share a block.
    key_ += std::to_string(rgb & 0xffffff);
    auto it = entries_.find(key_);
    // rasterize() leaves key_ alone, so it is still the right key when the entry is stored. Blank
    // results are stored too, which saves laying them out again.
    if (it == entries_.end())
        it = entries_.emplace(key_, Entry{rasterize(text, pixelSize, wrapWidth, align, rgb), 0})
                 .first;
    // Stamped on hits and misses alike; the age checked in endFrame() counts from here.
    it->second.lastUsed = frame_;
    return it->second.image;
}

// Advances the clock that lastUsed is compared with. A texture from get() may be gone after this
// if its block has not been asked for lately, so callers should ask again each frame.
void TextCache::endFrame() {
    ++frame_;
    dropUnused(entries_, frame_, kKeepFrames, [](const Entry& e) { return e.image.texture; });
}

}  // namespace eng
