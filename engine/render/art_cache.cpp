#include "engine/render/art_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/base/file_read.hpp"
#include "engine/base/log.hpp"
#include "engine/base/threads.hpp"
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

// Row `y` of a surface of 32-bit pixels.
const Uint32* rowOf(const SDL_Surface* s, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
}
Uint32* rowOf(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

bool allOpaque(const SDL_Surface* s) {
    if (!s->format->Amask) return true;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = rowOf(s, y);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & s->format->Amask) != s->format->Amask) return false;
    }
    return true;
}

// The tiles of a translucent picture; none when it is a single tile or every tile is a mix
// (then nothing is gained).
// `parts` are the picture's bands of rows, top to bottom (one for a picture in one piece).
std::shared_ptr<const ArtTiles> classifyTiles(const std::vector<SDL_Surface*>& parts) {
    constexpr int T = ArtTiles::kSize;
    const int w = parts[0]->w;
    int h = 0;
    for (const SDL_Surface* p : parts) h += p->h;
    if (w * h < 4 * T * T || !parts[0]->format->Amask) return nullptr;
    auto tiles = std::make_shared<ArtTiles>();
    tiles->cols = (w + T - 1) / T;
    tiles->rows = (h + T - 1) / T;
    // Per tile: whether some pixel shows and whether some pixel is less than solid.
    std::vector<std::uint8_t> shows(static_cast<std::size_t>(tiles->cols) * tiles->rows, 0),
        thin(shows.size(), 0);
    const Uint32 amask = parts[0]->format->Amask;
    int y = 0;
    for (const SDL_Surface* s : parts)
        for (int r = 0; r < s->h; ++r, ++y) {
            const Uint32* row = rowOf(s, r);
            std::size_t base = static_cast<std::size_t>(y / T) * tiles->cols;
            for (int x = 0; x < w; ++x) {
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

// The runs of an opaque picture whose rows are each of one colour; none otherwise, or when the
// runs are short: a fill costs about what copying ten rows of a window does, so a gradient is
// only filled where it is stretched tall (a zoomed sky).
std::shared_ptr<const ArtRows> uniformRows(const std::vector<SDL_Surface*>& parts) {
    constexpr int kMinRowsPerRun = 10;
    auto rows = std::make_shared<ArtRows>();
    int y = 0;
    for (const SDL_Surface* s : parts)
        for (int r = 0; r < s->h; ++r, ++y) {
            const Uint32* row = rowOf(s, r);
            if (std::any_of(row + 1, row + s->w, [&](Uint32 p) { return p != row[0]; }))
                return nullptr;
            ArtRows::Run run{y, y + 1, 0, 0, 0};
            SDL_GetRGB(row[0], s->format, &run.r, &run.g, &run.b);
            ArtRows::Run* last = rows->runs.empty() ? nullptr : &rows->runs.back();
            if (last && last->r == run.r && last->g == run.g && last->b == run.b)
                last->y1 = run.y1;
            else
                rows->runs.push_back(run);
        }
    if (static_cast<std::size_t>(y) < rows->runs.size() * kMinRowsPerRun) return nullptr;
    return rows;
}

void mirror(SDL_Surface* s, bool flipX, bool flipY) {
    if (flipX)
        for (int y = 0; y < s->h; ++y) {
            Uint32* row = rowOf(s, y);
            std::reverse(row, row + s->w);
        }
    if (flipY)
        for (int y = 0; y < s->h / 2; ++y)
            std::swap_ranges(rowOf(s, y), rowOf(s, y) + s->w, rowOf(s, s->h - 1 - y));
}
}  // namespace

namespace {

constexpr long kBandPixels = 1L << 18;  // a bigger picture is drawn in bands on a few threads
constexpr int kBands = 16;
constexpr int kMaxThreads = 4;

// The root tag's view box (min x, min y, width, height); false when it has none.
bool viewBoxOf(std::string_view root, float box[4]) {
    std::size_t at = 0;
    while ((at = root.find("viewBox", at)) != std::string_view::npos) {
        const bool named = at > 0 && std::isspace(static_cast<unsigned char>(root[at - 1]));
        at += 7;
        std::size_t eq = root.find_first_not_of(" \t\r\n", at);
        if (!named || eq == std::string_view::npos || root[eq] != '=') continue;
        std::size_t open = root.find_first_not_of(" \t\r\n", eq + 1);
        if (open == std::string_view::npos || (root[open] != '"' && root[open] != '\''))
            return false;
        std::size_t close = root.find(root[open], open + 1);
        if (close == std::string_view::npos) return false;
        std::string list(root.substr(open + 1, close - open - 1));
        std::replace(list.begin(), list.end(), ',', ' ');
        // The program never leaves the C locale: a decimal point is a point.
        const char* at = list.c_str();
        for (int i = 0; i < 4; ++i) {
            char* end = nullptr;
            box[i] = std::strtof(at, &end);
            if (end == at) return false;
            at = end;
        }
        return box[2] > 0 && box[3] > 0;
    }
    return false;
}

// `svg` drawn at `w` × `h` pixels; with `box`, that part of its view box instead of the whole.
SDL_Surface* rasterisePart(std::string_view svg, std::size_t rootEnd, int w, int h,
                           const float* box) {
    // Later attributes win in the parser: the file's own size gives way to the size drawn at.
    std::string doc;
    doc.reserve(svg.size() + 160);
    doc.append(svg.substr(0, rootEnd));
    doc += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" preserveAspectRatio=\"none\"";
    if (box) {
        char view[128];
        std::snprintf(view, sizeof view, " viewBox=\"%.9g %.9g %.9g %.9g\"", box[0], box[1], box[2],
                      box[3]);
        doc += view;
    }
    doc.append(svg.substr(rootEnd));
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

void freeAll(std::vector<SDL_Surface*>& parts) {
    for (SDL_Surface* p : parts)
        if (p) SDL_FreeSurface(p);
    parts.clear();
}

// The bands as one picture, rows top to bottom (freed either way).
SDL_Surface* join(std::vector<SDL_Surface*> parts) {
    if (parts.size() == 1) return parts[0];
    SDL_Surface* out = nullptr;
    int h = 0;
    for (SDL_Surface* p : parts) h += p->h;
    if (!parts.empty())
        out = SDL_CreateRGBSurfaceWithFormat(0, parts[0]->w, h, 32, parts[0]->format->format);
    int y = 0;
    for (SDL_Surface* p : parts) {
        for (int row = 0; out && row < p->h; ++row, ++y)
            std::memcpy(static_cast<Uint8*>(out->pixels) + y * out->pitch,
                        static_cast<const Uint8*>(p->pixels) + row * p->pitch,
                        static_cast<std::size_t>(p->w) * 4);
    }
    freeAll(parts);
    return out;
}

// Rewrites `s` (RGBA bytes) in `format`'s pixel order where that is only a swap of red and
// blue; false when it is some other order.
bool swapToFormat(SDL_Surface* s, Uint32 format) {
    if (s->format->format != SDL_PIXELFORMAT_ABGR8888 ||
        (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888))
        return false;
    for (int y = 0; y < s->h; ++y) {
        Uint32* row = rowOf(s, y);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 p = row[x];
            row[x] = (p & 0xff00ff00u) | (p & 0xffu) << 16 | (p >> 16 & 0xffu);
        }
    }
    return true;
}

// `svg` with its view box stretched over `w` × `h` pixels and mirrored as asked, turned by
// `degrees` clockwise about the centre of a document `outW` × `outH`; empty when `svg` has no
// view box or no body.
std::string turnedDocument(std::string_view svg, int w, int h, bool flipX, double degrees, int outW,
                           int outH) {
    std::size_t end = rootTagEnd(svg);
    float box[4];
    if (end == std::string_view::npos || !viewBoxOf(svg.substr(0, end), box)) return {};
    std::size_t open = svg.find('>', end), close = svg.rfind("</svg>");
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open)
        return {};
    char head[512];
    std::snprintf(head, sizeof head,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\"><g transform=\""
                  "translate(%.9g %.9g) rotate(%.9g) translate(%.9g %.9g)%s scale(%.9g %.9g) "
                  "translate(%.9g %.9g)\">",
                  outW, outH, outW * 0.5, outH * 0.5, degrees, -w * 0.5, -h * 0.5,
                  flipX ? (" translate(" + std::to_string(w) + " 0) scale(-1 1)").c_str() : "",
                  w / static_cast<double>(box[2]), h / static_cast<double>(box[3]),
                  -static_cast<double>(box[0]), -static_cast<double>(box[1]));
    std::string doc = head;
    doc.append(svg.substr(open + 1, close - open - 1));
    doc += "</g></svg>";
    return doc;
}

// `svg` at `w` × `h` as bands of rows, top to bottom (none when it does not draw).
std::vector<SDL_Surface*> rasteriseBands(std::string_view svg, int w, int h, int bands) {
    std::vector<SDL_Surface*> parts;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return parts;
    std::size_t end = rootTagEnd(svg);
    if (end == std::string_view::npos) return parts;
    // A backdrop the size of the window takes a while in one piece. In thin bands of rows, each
    // the same rows of the same drawing, a few threads share it out: where the work lies (the
    // hills, not the sky) decides nothing.
    if (bands <= 0) bands = kThreads && static_cast<long>(w) * h > kBandPixels ? kBands : 1;
    float box[4];
    bands = std::clamp(bands, 1, h);
    if (bands == 1 || !viewBoxOf(svg.substr(0, end), box)) {
        if (SDL_Surface* s = rasterisePart(svg, end, w, h, nullptr)) parts.push_back(s);
        return parts;
    }
    parts.assign(static_cast<std::size_t>(bands), nullptr);
    std::atomic<int> next{0};
    auto work = [&] {
        for (int k; (k = next.fetch_add(1)) < bands;) {
            const int y0 = h * k / bands, y1 = h * (k + 1) / bands;
            // The band's rows of the view box: the same scale, moved up by the rows above.
            const float fh = static_cast<float>(h);
            const float part[4] = {box[0], box[1] + box[3] * static_cast<float>(y0) / fh, box[2],
                                   box[3] * static_cast<float>(y1 - y0) / fh};
            parts[static_cast<std::size_t>(k)] = rasterisePart(svg, end, w, y1 - y0, part);
        }
    };
    std::vector<std::thread> helpers;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int threads = kThreads ? std::clamp(cores, 1, std::min(kMaxThreads, bands)) : 1;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: the others share it
        }
    }
    work();
    for (std::thread& t : helpers) t.join();
    if (std::all_of(parts.begin(), parts.end(), [](SDL_Surface* p) { return p; })) return parts;
    freeAll(parts);
    return parts;
}

}  // namespace

SDL_Surface* rasteriseSvg(std::string_view svg, int w, int h, int bands) {
    return join(rasteriseBands(svg, w, h, bands));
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
        std::string why;
        src.readable = readWholeFile(assets_ + "/" + path, kMaxPictureBytes, src.text, why);
        if (src.readable && src.text.empty()) src.readable = false, why = "empty";
        if (!src.readable)
            logError("render: cannot read picture " + fileError(assets_ + "/" + path, why));
        return sources_.emplace(path, std::move(src)).first->second;
    }
    src.readable = true;  // a bitmap is read when it is first drawn
    return sources_.emplace(path, std::move(src)).first->second;
}

ArtImage ArtCache::make(const std::string& path, const Source& src, int w, int h, bool flipX,
                        bool flipY, int turn, bool draft) {
    // A draft is the picture at half size, told to be stretched back over the size asked.
    const int askedW = w, askedH = h;
    if (draft) w = (w + 1) / 2, h = (h + 1) / 2;
    // Rows top to bottom: a big picture comes in bands, each copied straight into the texture.
    std::vector<SDL_Surface*> parts;
    if (turn != 0) {
        const double degrees = turn / 100.0, rad = degrees * 3.14159265358979 / 180;
        const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
        // A right angle gives the sides swapped exactly, not a pixel more for a rounding error.
        const int outW = static_cast<int>(std::ceil(w * c + h * s - 1e-6)) + 2;
        const int outH = static_cast<int>(std::ceil(w * s + h * c - 1e-6)) + 2;
        std::string doc = turnedDocument(src.text, w, h, flipX, degrees, outW, outH);
        if (!doc.empty()) parts = rasteriseBands(doc, outW, outH, 1);
        if (parts.empty())
            logError("render: cannot draw picture " + path + " turned at " + std::to_string(w) +
                     "x" + std::to_string(h));
        flipX = flipY = false;  // mirrored inside the drawing
    } else if (src.svg) {
        parts = rasteriseBands(src.text, w, h, flipX || flipY ? 1 : 0);
        if (parts.empty())
            logError("render: cannot draw picture " + path + " at " + std::to_string(w) + "x" +
                     std::to_string(h));
    } else {
        std::string file = assets_ + "/" + path, bytes, why;
        SDL_Surface* loaded = nullptr;
        if (readWholeFile(file, kMaxPictureBytes, bytes, why)) {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
            loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
            if (!loaded) why = IMG_GetError();
        }
        if (loaded && (loaded->w > kMaxSide || loaded->h > kMaxSide)) {
            why = "larger than " + std::to_string(kMaxSide) + " pixels a side";
            SDL_FreeSurface(loaded);
            loaded = nullptr;
        }
        if (loaded) {
            if (SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0))
                parts.push_back(s);
            SDL_FreeSurface(loaded);
        }
        if (parts.empty()) logError("render: cannot load image " + fileError(file, why));
    }
    ArtImage img;
    if (parts.empty()) return img;
    ++rasterised_;
    if (parts.size() == 1) mirror(parts[0], flipX, flipY);
    img.w = parts[0]->w;
    for (SDL_Surface* p : parts) img.h += p->h;
    img.opaque = std::all_of(parts.begin(), parts.end(), allOpaque);
    // The tiles and runs are in the texture's pixels: a draft's are not those it is drawn at.
    if (!img.opaque && !draft) img.tiles = classifyTiles(parts);
    if (img.opaque && !draft) img.rows = uniformRows(parts);
    // In the target's own pixel order a copy is a straight blit, not a conversion per pixel.
    Uint32 format = img.opaque ? opaqueFormat_ : Uint32{SDL_PIXELFORMAT_ARGB8888};
    img.texture = upload(parts, format, img.w, img.h);
    freeAll(parts);
    if (img.texture)
        SDL_SetTextureBlendMode(img.texture, img.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (img.texture && draft) {
        SDL_SetTextureScaleMode(img.texture, SDL_ScaleModeLinear);
        img.w = askedW, img.h = askedH;
    }
    return img;
}

SDL_Texture* ArtCache::upload(std::vector<SDL_Surface*>& parts, Uint32 format, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        // A renderer without that format: the picture is handed over whole, as SDL likes it.
        SDL_Surface* whole = join(std::move(parts));
        parts.clear();
        if (!whole) return nullptr;
        SDL_Texture* made = SDL_CreateTextureFromSurface(renderer_, whole);
        SDL_FreeSurface(whole);
        return made;
    }
    // Each band put where it lies: no whole copy of the picture is made on the way.
    int y = 0;
    for (SDL_Surface*& p : parts) {
        if (!swapToFormat(p, format)) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(p, format, 0);
            if (!converted) break;
            SDL_FreeSurface(p);
            p = converted;
        }
        const SDL_Rect rows{0, y, p->w, p->h};
        if (SDL_UpdateTexture(t, &rows, p->pixels, p->pitch) != 0) break;
        y += p->h;
    }
    if (y == h) return t;
    SDL_DestroyTexture(t);
    return nullptr;
}

ArtImage ArtCache::get(const std::string& path, int w, int h, bool flipX, bool flipY) {
    return lookup(path, w, h, flipX, flipY, 0);
}

ArtImage ArtCache::turned(const std::string& path, int w, int h, bool flipX, float degrees) {
    if (!std::isfinite(degrees) || !endsWith(path, ".svg")) return {};
    int turn = static_cast<int>(std::lround(std::fmod(degrees, 360.0f) * 100));
    return lookup(path, w, h, flipX, false, turn);
}

ArtImage ArtCache::lookup(const std::string& path, int w, int h, bool flipX, bool flipY, int turn) {
    const Source& src = source(path);
    if (!src.readable) return {};
    if (!src.svg)
        w = h = 0;  // one texture per bitmap, stretched when drawn
    else if (w <= 0 || h <= 0)
        return {};
    key_ = path;
    int parts[4] = {w, h, (flipX ? 1 : 0) | (flipY ? 2 : 0), turn};
    key_.push_back('\0');
    key_.append(reinterpret_cast<const char*>(parts), sizeof parts);
    auto it = entries_.find(key_);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        if (holding_) it->second.held = holdGeneration_;
        return it->second.image;
    }
    if (entries_.size() >= kMaxEntries) clear();
    const bool draft =
        draftAbove_ > 0 && src.svg && turn == 0 && static_cast<long>(w) * h > draftAbove_;
    ArtImage img = make(path, src, w, h, flipX, flipY, turn, draft);
    // A failure is remembered too: reported once.
    entries_.emplace(key_,
                     Entry{img, frame_, holding_ ? holdGeneration_ : ~std::uint64_t{0}, draft});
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

void ArtCache::setDraftAbove(long pixels) {
    draftAbove_ = std::max(0L, pixels);
    if (draftAbove_ > 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.draft) {
            ++it;
            continue;
        }
        if (it->second.image.texture) SDL_DestroyTexture(it->second.image.texture);
        it = entries_.erase(it);
    }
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
