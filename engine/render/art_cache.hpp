#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng {

/// What the square tiles of a large translucent picture hold, row by row: nothing, only solid
/// pixels, or a mix. A copy skips the clear ones and copies the solid ones without blending.
struct ArtTiles {
    static constexpr int kSize = 64;  // pixels
    enum Kind : std::uint8_t { Clear, Solid, Mixed };
    int cols = 0, rows = 0;
    std::vector<std::uint8_t> kinds;
    Kind at(int col, int row) const { return static_cast<Kind>(kinds[row * cols + col]); }
};

/// An opaque picture whose every row is one colour (a sky's gradient), as runs of rows alike:
/// drawn with a fill per run, it never reads its pixels back.
struct ArtRows {
    struct Run {
        int y0, y1;  // rows y0 up to y1
        std::uint8_t r, g, b;
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs;
};

/// One rasterised picture: a texture exactly the size it is drawn at.
struct ArtImage {
    SDL_Texture* texture = nullptr;  // none when the file cannot be read or drawn
    int w = 0, h = 0;
    bool opaque = false;  ///< every pixel solid: copied without blending
    /// For a translucent picture of several tiles with some clear or solid: what each holds.
    std::shared_ptr<const ArtTiles> tiles;
    /// For an opaque picture of rows each of one colour: the runs.
    std::shared_ptr<const ArtRows> rows;
};

/// Rasterises an SVG document to `w` × `h` pixels, its view box stretched to fill them (so a
/// picture squashed or widened on screen is drawn at that shape, never scaled from a bitmap).
/// None when the text is not a drawable SVG. A big picture is drawn in `bands` of rows shared
/// out to a few threads (0: sixteen for a big picture where there are threads, else one piece);
/// the pixels are the same but for where an edge lands, far under a pixel.
SDL_Surface* rasteriseSvg(std::string_view svg, int w, int h, int bands = 0);

/// Pictures from the assets folder (SVG, or any format SDL_image reads) kept as textures per
/// on-screen size, so a picture is rasterised once for each size it is shown at, never per frame.
/// Sizes unused for a while are dropped.
class ArtCache {
public:
    ArtCache(SDL_Renderer* renderer, std::string assets);
    ArtCache(const ArtCache&) = delete;
    ArtCache& operator=(const ArtCache&) = delete;
    ~ArtCache();

    /// `path` (under the assets folder) at `w` × `h` pixels, mirrored as asked. Bitmaps keep
    /// their own size and are stretched when drawn. A file that cannot be read is reported once.
    ArtImage get(const std::string& path, int w, int h, bool flipX = false, bool flipY = false);
    /// An SVG picture at `w` × `h`, mirrored as asked, then turned `degrees` clockwise about its
    /// centre, inside the smallest picture that holds it (with a pixel to spare all round), so a
    /// lean is copied with smooth edges instead of mapped pixel by pixel. None for a bitmap.
    ArtImage turned(const std::string& path, int w, int h, bool flipX, float degrees);
    /// An SVG document made by the program (a shape of the UI) at `w` × `h`, cached by its text.
    ArtImage document(const std::string& svg, int w, int h);
    /// Drops sizes unused for a while; call once per drawn frame.
    void endFrame();
    /// Pictures asked for between these two calls are kept while the renderer keeps what it drew
    /// with them, unused or not; `releaseHeld` lets them go again (unused, they age as usual).
    void beginHold();
    void endHold() { holding_ = false; }
    void releaseHeld() { ++holdGeneration_; }
    std::size_t size() const { return entries_.size(); }
    /// The pixel format opaque pictures are kept in: the target's own, so copying one is a
    /// straight row copy (a window's pixels often have no alpha, unlike the translucent art).
    void setOpaqueFormat(std::uint32_t format) { opaqueFormat_ = format; }
    /// While set, a drawing of more than `pixels` pixels is rasterised at half its size each way
    /// and stretched when drawn (a quarter of the work, a little softer): a page's first picture
    /// need not wait for its whole backdrop. Set to 0, those drafts are dropped and each is
    /// drawn sharp where it is next asked for.
    void setDraftAbove(long pixels);
    /// Pictures rasterised since creation (benchmarks and tests check the cache works).
    std::uint64_t rasterised() const { return rasterised_; }

private:
    struct Source {
        std::string text;  // the SVG document; empty for a bitmap
        bool svg = false, readable = false;
    };
    struct Entry {
        ArtImage image;
        std::uint64_t lastUsed = 0;
        std::uint64_t held = ~std::uint64_t{0};  // the hold it belongs to
        bool draft = false;
    };
    const Source& source(const std::string& path);
    // `turn` in hundredths of a degree.
    ArtImage lookup(const std::string& path, int w, int h, bool flipX, bool flipY, int turn);
    ArtImage make(const std::string& path, const Source& src, int w, int h, bool flipX, bool flipY,
                  int turn, bool draft);
    // The rows of `parts` (top to bottom, freed or kept as they come) as one texture.
    SDL_Texture* upload(std::vector<SDL_Surface*>& parts, std::uint32_t format, int w, int h);
    void clear();

    SDL_Renderer* renderer_;
    std::string assets_;
    std::unordered_map<std::string, Source> sources_;
    std::unordered_map<std::string, Entry> entries_;
    std::string key_;
    std::uint64_t frame_ = 0, rasterised_ = 0;
    std::uint32_t opaqueFormat_;
    std::uint64_t holdGeneration_ = 0;
    long draftAbove_ = 0;
    bool holding_ = false;
};

}  // namespace eng
