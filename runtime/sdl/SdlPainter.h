#pragma once
// Draws through an SDL renderer. Pictures are SVG (or PNG) files rasterised
// at the pixel size they are drawn at, rounded up to a few steps per octave
// so a scale tween does not rasterise every frame; text is set with SDL_ttf
// in a font found on the system.
#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

#include "core/Log.h"
#include "RasterCache.h"
#include "draw/Painter.h"
#include "draw/TextFit.h"

namespace rt::sdl {

class SdlPainter : public Painter {
public:
    // `pictureFolders`: where pictures are looked for, the first that has one
    // wins; `rasterFolder`: where rasterised pictures are kept between runs (empty: nowhere).
    SdlPainter(SDL_Renderer* renderer, std::vector<std::filesystem::path> pictureFolders, Log& log,
               std::filesystem::path rasterFolder = {});
    ~SdlPainter() override;

    // Maps reference coordinates to pixels: p * scale + offset. Nothing is
    // drawn outside `window` (the pixels being painted), and nothing but
    // backdrops outside `frame` (the reference frame's pixels in it),
    // whatever the clips.
    void setTransform(float scale, float offsetX, float offsetY, SDL_Rect frame, SDL_Rect window);
    void drawPicture(const Picture&, const Rect& dst, float degrees, Color tint) override;
    void drawBackdrop(const Picture&, const Rect& frame, const Rect& dst, Color tint) override;
    void fillBackdrop(const Rect& dst, Color) override;
    void drawText(std::string_view, const Rect& box, const TextStyle&) override;
    void fillRect(const Rect&, Color, float radius) override;
    void strokeRect(const Rect&, Color, float radius, float width) override;
    void pushClip(const Rect&) override;
    void popClip() override;
    // Text in pixel coordinates, for the performance overlay.
    void drawOverlayText(const std::string& text, int x, int y, int pixelSize);
    // Drops textures not used for a while.
    void endFrame();
    // True (once) when a picture was drawn from a nearby size since the last
    // call: the same drawing will look slightly different once it is
    // rasterised exactly, so what is shown must be drawn whole again.
    bool takeApproximated() { return std::exchange(approximated_, false); }
    // False when the system has no font to write with.
    bool hasFont() const { return !regularFont_.empty(); }
    // Why the font fontconfig offered cannot be used; empty when it can, or when none was offered.
    const std::string& fontProblem() const { return fontProblem_; }

    // What a picture of the screen shows, for checking its texts and layout.
    // A text as drawn: its font size in pixels after any shrinking to fit,
    // where it went in the window and the box it was given, and its colour.
    struct DrawnText {
        std::string text;  // as shown: cut, with an ellipsis, when it did not fit
        float pixels;
        bool bold;
        SDL_FRect where;   // the line: its width, and the font's height
        SDL_FRect ink;     // where its glyphs' visible pixels are
        SDL_FRect box;
        Color color;
        bool covered;      // something drawn later hides it (a dimmed layer, a panel)
        bool cut;
        std::string source;  // the object that drew it
        int order;           // place in the drawing order, shared with the shapes
    };
    // A picture or a filled shape as drawn: the part of the window it takes,
    // clipped and without a picture's transparent margins.
    struct DrawnShape {
        std::string picture;  // empty for a filled shape
        SDL_FRect where;
        float alpha;
        std::string source;
        int order;
    };
    struct Drawing {
        std::vector<DrawnText> texts;
        std::vector<DrawnShape> shapes;
        std::string source;  // set by the caller: the object drawing now
        int next = 0;
    };
    // Records everything drawn from now on into `drawing` (null stops).
    void record(Drawing* drawing) { drawing_ = drawing; }

private:
    Drawing* drawing_ = nullptr;
    void noteShape(const std::string& picture, SDL_FRect where, float alpha, bool backdrop = false);
    bool approximated_ = false;
    // Marks the recorded texts that a layer drawn over `r` hides.
    void noteCover(const SDL_FRect& r, float alpha);
    struct Cached {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
        bool opaque = false;  // copied without blending unless faded
        float left = 0, top = 0, right = 1, bottom = 1;  // where its visible pixels are, as fractions
    };
    SDL_FRect toPixels(const Rect& r) const;
    // Rasterised at w x h; with `region`, the part of an SVG's art in that
    // rectangle of its own units, inside its view box or past it.
    Cached* picture(const std::string& id, int w, int h, int quarterTurns = 0, const Rect* region = nullptr);
    // Where the picture's file is, with its extension; empty when none has it.
    std::filesystem::path fileOf(const std::string& id, const char* extension) const;
    // Copies `c` over `px` (pixels), turned by whole quarter turns or by `degrees`.
    // A recorded drawing notes it as picture `id` (a backdrop: clipped to the window, not the frame).
    void copy(Cached* c, SDL_FRect px, float degrees, int quarter, Color tint, const std::string& id, bool backdrop = false);
    Cached* text(const std::string& s, int px, bool bold);
    // How a line too long for `width` pixels fits it (measured once for each line, size and width).
    TextFit fitted(std::string_view s, int px, bool bold, float width, float minScale);
    Cached* roundedRect(int w, int h, int radius);
    // An outline `line` pixels wide inside a w x h rectangle.
    Cached* ring(int w, int h, int radius, int line);
    TTF_Font* font(int px, bool bold);
    // Fills a cache slot from a surface (freed); null when there is none.
    Cached* remember(Cached& slot, SDL_Surface* s);
    // The cached entry for `key`; `found` tells a cached failure from a miss.
    template <class Cache, class Key>
    Cached* lookUp(Cache& cache, const Key& key, bool& found);
    SDL_Texture* upload(SDL_Surface* s);

    SDL_Renderer* renderer_;
    std::vector<std::filesystem::path> folders_;
    RasterCache rasters_;
    Log& log_;
    float scale_ = 1, ox_ = 0, oy_ = 0;
    uint64_t frame_ = 0;
    std::map<std::tuple<std::string, int, int, int>, Cached> pictures_;  // by id (and region), size and turns
    std::map<std::tuple<std::string, int, bool>, Cached> texts_;
    std::map<std::tuple<std::string, int, bool, int, int>, TextFit> fits_;
    std::map<std::tuple<int, int, int>, Cached> shapes_;
    std::map<std::tuple<int, int, int, int>, Cached> rings_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::string, bool> missing_;
    std::map<std::string, std::optional<Rect>> viewBoxes_;  // per picture: its SVG view box, none for other pictures
    std::map<std::string, uint64_t> lastRaster_;  // frame each picture was last rasterised in
    void drawPlaceholder(const SDL_FRect& px);
    std::string regularFont_, boldFont_, fontProblem_;
    std::vector<SDL_Rect> clips_;
    SDL_Rect frameClip_{0, 0, 0, 0}, windowClip_{0, 0, 0, 0};
    // Clips to the last clip pushed, else to the window (backdrops) or the frame.
    void applyClip(bool backdrop = false);
};

}  // namespace rt::sdl
