#include "engine/render/art_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/platform/log.hpp"
#include "engine/render/texture_ageing.hpp"

namespace eng {

namespace {
constexpr std::uint64_t kKeepFrames = 600;
constexpr std::size_t kMaxEntries = 1024;  // a scene that keeps making new sizes starts over
constexpr int kMaxSide = 8192;             // pixels; larger asks are refused, not allocated

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Where the root element's attributes end: just before the '>' of the first <svg ...> tag.
std::size_t rootTagEnd(std::string_view svg) {
    std::size_t at = 0;
    while ((at = svg.find("<svg", at)) != std::string_view::npos) {
        char next = at + 4 < svg.size() ? svg[at + 4] : '\0';
        if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>') break;
        at += 4;
    }
    if (at == std::string_view::npos) return at;
    std::size_t end = svg.find('>', at);
    if (end != std::string_view::npos && end > 0 && svg[end - 1] == '/') --end;
    return end;
}

bool allOpaque(const SDL_Surface* s) {
    if (!s->format->Amask) return true;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & s->format->Amask) != s->format->Amask) return false;
    }
    return true;
}

// The tiles of a translucent picture; none when it is a single tile or every tile is a mix
// (then nothing is gained).
std::shared_ptr<const ArtTiles> classifyTiles(const SDL_Surface* s) {
    constexpr int T = ArtTiles::kSize;
    if (s->w * s->h < 4 * T * T || !s->format->Amask) return nullptr;
    auto tiles = std::make_shared<ArtTiles>();
    tiles->cols = (s->w + T - 1) / T;
    tiles->rows = (s->h + T - 1) / T;
    // Per tile: whether some pixel shows and whether some pixel is less than solid.
    std::vector<std::uint8_t> shows(static_cast<std::size_t>(tiles->cols) * tiles->rows, 0),
        thin(shows.size(), 0);
    const Uint32 amask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        std::size_t base = static_cast<std::size_t>(y / T) * tiles->cols;
        for (int x = 0; x < s->w; ++x) {
            Uint32 a = row[x] & amask;
            shows[base + x / T] |= a != 0;
            thin[base + x / T] |= a != amask;
        }
    }
    bool gains = false;
    tiles->kinds.resize(shows.size());
    for (std::size_t i = 0; i < shows.size(); ++i) {
        tiles->kinds[i] = !shows[i]  ? ArtTiles::Clear
                          : !thin[i] ? ArtTiles::Solid
                                     : ArtTiles::Mixed;
        gains = gains || tiles->kinds[i] != ArtTiles::Mixed;
    }
    if (!gains) return nullptr;
    return tiles;
}

void mirror(SDL_Surface* s, bool flipX, bool flipY) {
    auto* px = static_cast<Uint8*>(s->pixels);
    if (flipX)
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(px + y * s->pitch);
            std::reverse(row, row + s->w);
        }
    if (flipY)
        for (int y = 0; y < s->h / 2; ++y)
            std::swap_ranges(px + y * s->pitch, px + y * s->pitch + s->w * 4,
                             px + (s->h - 1 - y) * s->pitch);
}
}  // namespace

SDL_Surface* rasteriseSvg(std::string_view svg, int w, int h) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return nullptr;
    std::size_t end = rootTagEnd(svg);
    if (end == std::string_view::npos) return nullptr;
    // Later attributes win in the parser: the file's own size gives way to the size drawn at.
    std::string doc;
    doc.reserve(svg.size() + 80);
    doc.append(svg.substr(0, end));
    doc += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" preserveAspectRatio=\"none\"";
    doc.append(svg.substr(end));
    SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (s && (s->w != w || s->h != h || s->format->BytesPerPixel != 4)) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

ArtCache::ArtCache(SDL_Renderer* renderer, std::string assets)
    : renderer_(renderer), assets_(std::move(assets)), opaqueFormat_(SDL_PIXELFORMAT_ARGB8888) {}

ArtCache::~ArtCache() {
    clear();
}

void ArtCache::clear() {
    for (auto& [key, e] : entries_)
        if (e.image.texture) SDL_DestroyTexture(e.image.texture);
    entries_.clear();
}

const ArtCache::Source& ArtCache::source(const std::string& path) {
    auto it = sources_.find(path);
    if (it != sources_.end()) return it->second;
    Source src;
    src.svg = endsWith(path, ".svg");
    if (src.svg) {
        std::ifstream in(assets_ + "/" + path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        src.text = text.str();
        src.readable = in.good() || in.eof();
        src.readable = src.readable && !src.text.empty();
    } else {
        src.readable = true;  // a bitmap is read when it is first drawn
    }
    if (!src.readable) logError("render: cannot read picture " + assets_ + "/" + path);
    return sources_.emplace(path, std::move(src)).first->second;
}

ArtImage ArtCache::make(const std::string& path, const Source& src, int w, int h, bool flipX,
                        bool flipY) {
    SDL_Surface* s = nullptr;
    if (src.svg) {
        s = rasteriseSvg(src.text, w, h);
        if (!s)
            logError("render: cannot draw picture " + path + " at " + std::to_string(w) + "x" +
                     std::to_string(h));
    } else {
        std::string file = assets_ + "/" + path;
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (loaded) {
            s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(loaded);
        }
        if (!s) logError("render: cannot load image " + file + ": " + IMG_GetError());
    }
    ArtImage img;
    if (!s) return img;
    ++rasterised_;
    mirror(s, flipX, flipY);
    img.w = s->w;
    img.h = s->h;
    img.opaque = allOpaque(s);
    if (!img.opaque) img.tiles = classifyTiles(s);
    // In the target's own pixel order a copy is a straight blit, not a conversion per pixel.
    Uint32 format = img.opaque ? opaqueFormat_ : Uint32{SDL_PIXELFORMAT_ARGB8888};
    if (SDL_Surface* native = SDL_ConvertSurfaceFormat(s, format, 0)) {
        SDL_FreeSurface(s);
        s = native;
    }
    img.texture = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (img.texture)
        SDL_SetTextureBlendMode(img.texture, img.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return img;
}

ArtImage ArtCache::get(const std::string& path, int w, int h, bool flipX, bool flipY) {
    const Source& src = source(path);
    if (!src.readable) return {};
    if (!src.svg)
        w = h = 0;  // one texture per bitmap, stretched when drawn
    else if (w <= 0 || h <= 0)
        return {};
    key_ = path;
    int parts[3] = {w, h, (flipX ? 1 : 0) | (flipY ? 2 : 0)};
    key_.push_back('\0');
    key_.append(reinterpret_cast<const char*>(parts), sizeof parts);
    auto it = entries_.find(key_);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        if (holding_) it->second.held = holdGeneration_;
        return it->second.image;
    }
    if (entries_.size() >= kMaxEntries) clear();
    ArtImage img = make(path, src, w, h, flipX, flipY);
    // A failure is remembered too: reported once.
    entries_.emplace(key_, Entry{img, frame_, holding_ ? holdGeneration_ : ~std::uint64_t{0}});
    return img;
}

ArtImage ArtCache::document(const std::string& svg, int w, int h) {
    if (w <= 0 || h <= 0) return {};
    key_.clear();
    key_.push_back('\x01');  // no file name starts so
    key_.append(svg);
    auto found = sources_.find(key_);
    if (found == sources_.end()) found = sources_.emplace(key_, Source{svg, true, true}).first;
    std::string name = key_;
    return get(name, w, h);
}

void ArtCache::beginHold() {
    ++holdGeneration_;
    holding_ = true;
}

void ArtCache::endFrame() {
    ++frame_;
    if (frame_ % 60 == 0)  // when dropUnused looks
        for (auto& [key, e] : entries_)
            if (e.held == holdGeneration_) e.lastUsed = frame_;
    dropUnused(entries_, frame_, kKeepFrames, [](const Entry& e) { return e.image.texture; });
}

}  // namespace eng
