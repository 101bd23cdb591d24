/*
 * Draws pictures, texts and rectangles through an SDL renderer, turning reference units into
 * pixels with the scale and offset last given to setTransform(). Each draw call looks up a texture
 * in a cache by content and pixel size; on a miss it makes a surface, which remember() measures
 * and uploads. Texts and rounded shapes are made in white and tinted when copied, so one texture
 * serves all colours. While drawing_ is set, the same calls also record what was drawn, where and
 * in what order, and mark earlier texts that a later layer covers. endFrame() advances the frame
 * counter by which the caches age, so it belongs after the last draw of a frame.
 */
#include "SdlPainter.h"

#include "FontFinder.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace rt::sdl {

namespace {

// Rounds a pixel size up to one of four steps per octave.
int bucket(float px) {
    // Sizes of 4 and below share one step, which also keeps zero and negative sizes away from the
    // logarithm.
    if (px <= 4) return 4;
    // For 100 pixels, log2 is about 6.64; times 4 and rounded up gives 27, and 2 to the power 27/4
    // is about 107.6, so the result is 108.
    float step = std::pow(2.f, std::ceil(std::log2(px) * 4.f) / 4.f);
    return int(std::ceil(step));
}

// Counted in calls of endFrame(), which looks only at every 120th, so an unused entry goes
// somewhere between 601 and 720 frames after its last use.
constexpr uint64_t kKeepFrames = 600;  // about ten seconds unused

Uint8 channel(float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

// Colour and opacity applied when the texture is copied.
void tintTexture(SDL_Texture* t, Color c) {
    // The tint stays on the texture, and cached textures are shared between draws, so it has to be
    // set again before each copy.
    SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(t, channel(c.a));
}

}  // namespace

// Finds the two font files and proves that each opens. A file that fails is forgotten, so font()
// uses the regular face when only the bold one is lost, and fontProblem_ keeps the first failure.
SdlPainter::SdlPainter(SDL_Renderer* renderer, std::vector<std::filesystem::path> pictureFolders, Log& log,
                       std::filesystem::path rasterFolder)
    : renderer_(renderer), folders_(std::move(pictureFolders)), rasters_(std::move(rasterFolder)), log_(log) {
    if (!TTF_WasInit()) TTF_Init();
    regularFont_ = findFont(false);
    boldFont_ = findFont(true);
    // The face fontconfig names must open too: a damaged or unreadable file stops the start by name.
    for (std::string* file : {&regularFont_, &boldFont_}) {
        if (file->empty()) continue;
        if (TTF_Font* f = TTF_OpenFont(file->c_str(), 16)) {
            TTF_CloseFont(f);
        } else {
            if (fontProblem_.empty()) fontProblem_ = "the font file " + *file + " cannot be opened (" + TTF_GetError() + ")";
            file->clear();
        }
    }
    if (!regularFont_.empty()) log_.info("text: " + regularFont_ + (boldFont_.empty() ? "" : ", bold " + boldFont_));

    // SDL reads this hint when a texture is created, so it must be set before the first upload.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
}

// The renderer must still exist here, as destroying it would free these textures first; the font
// library must still be running to close the fonts.
SdlPainter::~SdlPainter() {
    for (auto& [_, c] : pictures_) SDL_DestroyTexture(c.texture);
    for (auto& [_, c] : texts_) SDL_DestroyTexture(c.texture);
    for (auto& [_, c] : shapes_) SDL_DestroyTexture(c.texture);
    for (auto& [_, c] : rings_) SDL_DestroyTexture(c.texture);
    for (auto& [_, f] : fonts_) TTF_CloseFont(f);
}

// Starts a new mapping from reference units to pixels. Pushed clips were computed in the old
// pixels, so they are dropped; call this before pushClip(), not between a push and its pop.
void SdlPainter::setTransform(float scale, float ox, float oy, SDL_Rect frame, SDL_Rect window) {
    scale_ = scale;
    ox_ = ox;
    oy_ = oy;
    windowClip_ = window;
    // A frame wholly outside the window gets an empty clip rather than a leftover one, so nothing
    // of it is drawn.
    if (!SDL_IntersectRect(&frame, &window, &frameClip_)) frameClip_ = {window.x, window.y, 0, 0};
    clips_.clear();
    applyClip();
}

// With a scale of 1.5 and an offset of 10, an x of 100 lands on pixel 160; widths and heights are
// scaled but not offset.
SDL_FRect SdlPainter::toPixels(const Rect& r) const { return {r.x * scale_ + ox_, r.y * scale_ + oy_, r.w * scale_, r.h * scale_}; }

namespace {
// Whether every pixel is fully opaque (so the texture can be copied without
// blending), and the rectangle holding the pixels that show at all.
struct Coverage {
    bool opaque = true;
    int left = 0, top = 0, right = 0, bottom = 0;  // pixel bounds, right and bottom exclusive
};
// Scans the alpha of each pixel. A surface without alpha counts as opaque and fully visible; one
// in a layout the scan cannot read counts as blended and fully visible, which costs speed but not
// correctness.
Coverage coverage(SDL_Surface* s) {
    Coverage c{true, 0, 0, s->w, s->h};
    if (!s->format->Amask) return c;
    c.opaque = false;
    if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return c;
    const Uint32 mask = s->format->Amask;
    // The threshold is built at the mask's own bit position, so pixels are compared without
    // shifting: a mask of 0xFF000000 gives 0x08000000.
    const Uint32 faint = (mask / 255) * 8;  // an alpha of 8 in 255 is not seen
    bool all = true;
    int left = s->w, top = s->h, right = 0, bottom = 0;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 a = row[x] & mask;
            if (a != mask) all = false;
            if (a <= faint) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    // When no pixel passed the threshold, right is still 0, and the bounds become an empty
    // rectangle instead of an inverted one.
    return right > left ? Coverage{all, left, top, right, bottom} : Coverage{all, 0, 0, 0, 0};
}
}  // namespace

// Takes over the surface and frees it whether or not the texture could be made, so callers must
// not touch it afterwards.
SDL_Texture* SdlPainter::upload(SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
    return t;
}

namespace {
// A copy of `s` (32-bit pixels) turned clockwise by `turns` quarter turns.
SDL_Surface* turned(SDL_Surface* s, int turns) {
    // Converting to one known 32-bit format first lets the loop move whole pixels as single
    // values, whatever the picture's file held.
    SDL_Surface* src = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!src) return nullptr;
    bool swap = turns % 2 == 1;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, swap ? src->h : src->w, swap ? src->w : src->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        const int W = src->w, H = src->h;
        for (int y = 0; y < H; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
            for (int x = 0; x < W; ++x) {
                int nx = x, ny = y;
                // In a picture 4 wide and 2 high, one turn moves the top left pixel (0, 0) to (1,
                // 0), the top right corner of the 2 by 4 result.
                if (turns == 1) { nx = H - 1 - y; ny = x; }
                else if (turns == 2) { nx = W - 1 - x; ny = H - 1 - y; }
                else if (turns == 3) { nx = y; ny = W - 1 - x; }
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + ny * out->pitch)[nx] = row[x];
            }
        }
    }
    SDL_FreeSurface(src);
    return out;
}
}  // namespace

// Fills a cache entry from a surface, which it consumes. A null surface leaves an entry without a
// texture, so a failure is remembered and not retried at each draw. The pointer returned must not
// be kept past endFrame(), which may erase the entry.
SdlPainter::Cached* SdlPainter::remember(Cached& slot, SDL_Surface* s) {
    slot.lastUsed = frame_;
    if (s) {
        slot.w = s->w;
        slot.h = s->h;
        // Must run before upload(), which frees the surface.
        const Coverage c = coverage(s);
        slot.opaque = c.opaque;
        if (s->w > 0 && s->h > 0) {
            // The visible bounds are kept as fractions so that they fit any drawn size: a left
            // bound of 50 in a 200 pixel raster is 0.25, or 20 pixels into a copy 80 wide.
            slot.left = float(c.left) / float(s->w);
            slot.right = float(c.right) / float(s->w);
            slot.top = float(c.top) / float(s->h);
            slot.bottom = float(c.bottom) / float(s->h);
        }
        slot.texture = upload(s);
    }
    return slot.texture ? &slot : nullptr;
}

template <class Cache, class Key>
SdlPainter::Cached* SdlPainter::lookUp(Cache& cache, const Key& key, bool& found) {
    auto it = cache.find(key);
    found = it != cache.end();
    if (!found) return nullptr;
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
}

namespace {

// The view box of an SVG's root element (its width and height without one);
// false when the root element cannot be read.
bool viewBoxOf(const std::string& svg, Rect& out) {
    // Only the text from the first "<svg" to the next ">" is searched, so attributes of inner
    // elements cannot be mistaken for the root's.
    const size_t start = svg.find("<svg");
    const size_t end = start == std::string::npos ? start : svg.find('>', start);
    if (end == std::string::npos) return false;
    const std::string tag = svg.substr(start, end - start);
    std::smatch m;
    static const std::regex box(R"re(\sviewBox\s*=\s*"\s*([-0-9.eE+]+)[\s,]+([-0-9.eE+]+)[\s,]+([-0-9.eE+]+)[\s,]+([-0-9.eE+]+)\s*")re");
    if (std::regex_search(tag, m, box)) {
        out = {std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4])};
        return out.w > 0 && out.h > 0;
    }
    // The space demanded before the name keeps "stroke-width" from matching. The value must be a
    // bare number: "100" is read, "100px" is not and makes the result false.
    static const std::regex width(R"re(\swidth\s*=\s*"([0-9.]+)")re"), height(R"re(\sheight\s*=\s*"([0-9.]+)")re");
    std::smatch mw, mh;
    if (!std::regex_search(tag, mw, width) || !std::regex_search(tag, mh, height)) return false;
    out = {0, 0, std::stof(mw[1]), std::stof(mh[1])};
    return out.w > 0 && out.h > 0;
}

// The SVG with its root element made w x h pixels that show `region` of its
// art, stretched to fill them: what lies there, also past its own view box.
std::string showingRegion(const std::string& svg, const Rect& region, int w, int h) {
    const size_t start = svg.find("<svg");
    const size_t end = start == std::string::npos ? start : svg.find('>', start);
    if (end == std::string::npos) return svg;
    // The old sizing attributes have to go, since an element may not carry the same attribute
    // twice.
    static const std::regex sizing(R"re(\s(width|height|viewBox|preserveAspectRatio)\s*=\s*"[^"]*")re");
    std::string tag = std::regex_replace(svg.substr(start, end - start), sizing, "");
    char view[160];
    // Turning off the aspect ratio makes the region fill the w x h pixels exactly; otherwise the
    // art would be fitted inside with margins.
    std::snprintf(view, sizeof view, " width=\"%d\" height=\"%d\" viewBox=\"%.3f %.3f %.3f %.3f\" preserveAspectRatio=\"none\"", w, h,
                  double(region.x), double(region.y), double(region.w), double(region.h));
    return svg.substr(0, start) + tag + view + svg.substr(end);
}

}  // namespace

// Folders are tried in order, so a file in an earlier one hides its namesakes in later ones. An
// unreadable folder counts as not having the file, and an empty path means none has it.
std::filesystem::path SdlPainter::fileOf(const std::string& id, const char* extension) const {
    std::error_code ec;
    for (const std::filesystem::path& folder : folders_)
        if (std::filesystem::path f = folder / (id + extension); std::filesystem::exists(f, ec)) return f;
    return {};
}

// Returns the raster of a picture, made on first use, or null when there is none. An SVG in any
// folder wins over a PNG. The sizes are those before turning; a PNG keeps its own pixel size
// whatever is asked and is scaled when copied.
SdlPainter::Cached* SdlPainter::picture(const std::string& id, int w, int h, int quarterTurns, const Rect* region) {
    std::string name = id;
    if (region) {
        char at[96];
        // The region becomes part of the cache name, so two cut-outs of one picture stay apart
        // unless they agree to three decimals.
        std::snprintf(at, sizeof at, "@%.3f,%.3f,%.3f,%.3f", double(region->x), double(region->y), double(region->w), double(region->h));
        name += at;
    }
    auto key = std::make_tuple(name, w, h, quarterTurns);
    bool found = false;
    if (Cached* c = lookUp(pictures_, key, found); found) return c;
    SDL_Surface* s = nullptr;
    const std::filesystem::path svg = fileOf(id, ".svg");
    const std::filesystem::path png = svg.empty() ? fileOf(id, ".png") : std::filesystem::path();
    if (!svg.empty()) {
        std::ifstream in(svg, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The edited text, not the file's, goes to the raster store as well, so each region is
        // stored under its own content.
        if (region) bytes = showingRegion(bytes, *region, w, h);
        s = rasters_.load(id, bytes, w, h);
        if (!s) {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
            if (rw) s = IMG_LoadSizedSVG_RW(rw, w, h);
            if (rw) SDL_RWclose(rw);
            // Stored upright, before turned() frees the surface; the number of turns is not part
            // of what the store is told.
            rasters_.store(id, bytes, w, h, s);
        }
    } else if (!png.empty()) {
        s = IMG_Load(png.string().c_str());
    }
    const bool there = !svg.empty() || !png.empty();
    if (s && quarterTurns) s = turned(s, quarterTurns);
    // Warns once per picture, although each new size asked for comes through here again.
    if (!s && !missing_[id]) {
        missing_[id] = true;
        std::string where;
        for (const std::filesystem::path& folder : folders_) where += (where.empty() ? "" : " or ") + folder.string();
        log_.warning("picture '" + id + "' " +
                     (there ? std::string("cannot be read: ") + SDL_GetError() : "is missing from " + where) +
                     "; a placeholder is drawn instead");
    }
    // Reached only on a cache miss. drawPicture() reads this mark to tell a size that keeps
    // changing from one at rest; a cut-out has its own name and so does not disturb the whole
    // picture's mark.
    lastRaster_[name] = frame_;
    return remember(pictures_[key], s);
}

void SdlPainter::drawPicture(const Picture& p, const Rect& dst, float degrees, Color tint) {
    SDL_FRect px = toPixels(dst);
    if (px.w < 0.5f || px.h < 0.5f) return;
    if (drawing_) noteCover(px, tint.a);
    // Quarter turns are done once, when rasterising; other angles at draw time.
    float turns = degrees / 90.f;
    // Negative and large angles fold into 0 to 3: -90 degrees gives -1, then 3; 450 gives 5, then
    // 1. An angle off the quarter turns gives -1 and uses the upright raster.
    int quarter = std::fabs(turns - std::round(turns)) < 1e-4f ? ((int(std::lround(turns)) % 4) + 4) % 4 : -1;
    // A picture at rest is rasterised at exactly its size and copied without
    // scaling (the software renderer's fast path); one whose size keeps
    // changing (a scale tween) is drawn from a few cached sizes instead.
    int w = std::max(1, int(std::lround(px.w))), h = std::max(1, int(std::lround(px.h)));
    int q = std::max(0, quarter);
    bool rasterisedLately = false;
    // After a raster made in frame 100, a size not yet cached is drawn from a stepped one up to
    // frame 129. A new step made meanwhile extends that time.
    if (auto last = lastRaster_.find(p.id); last != lastRaster_.end()) rasterisedLately = last->second + 30 > frame_;
    bool exact = pictures_.count(std::make_tuple(p.id, w, h, q)) > 0;
    // During a tween a width of 100 uses the 108 pixel raster, and so do nearby widths, instead of
    // making a new one each frame.
    Cached* c = exact || !rasterisedLately ? picture(p.id, w, h, q) : picture(p.id, bucket(px.w), bucket(px.h), q);
    if (!exact && rasterisedLately) approximated_ = true;
    copy(c, px, degrees, quarter, tint, p.id);
}

// Draws a raster, or the placeholder for a null one, and records it while drawing_ is set. `px` is
// the box before turning, and a `quarter` of -1 means the angle in `degrees` is applied by the
// renderer.
void SdlPainter::copy(Cached* c, SDL_FRect px, float degrees, int quarter, Color tint, const std::string& id, bool backdrop) {
    if (!c) {
        drawPlaceholder(px);
        if (drawing_) noteShape(id, px, tint.a, backdrop);
        return;
    }
    if (drawing_) {
        SDL_FRect seen = px;
        if (quarter < 0) {  // turned by any angle: within the circle through its corners
            // A box of 30 by 40 is recorded as a square with sides of 50, which holds it at any
            // angle.
            const float d = std::hypot(px.w, px.h);
            seen = {px.x + px.w / 2 - d / 2, px.y + px.h / 2 - d / 2, d, d};
        } else {
            if (quarter % 2 == 1) seen = {px.x + px.w / 2 - px.h / 2, px.y + px.h / 2 - px.w / 2, px.h, px.w};
            // The bounds were measured after turning, so they apply to the box with its sides
            // already swapped.
            seen = {seen.x + seen.w * c->left, seen.y + seen.h * c->top, seen.w * (c->right - c->left), seen.h * (c->bottom - c->top)};
        }
        noteShape(id, seen, tint.a, backdrop);
    }
    tintTexture(c->texture, tint);
    // Set each time, because an earlier draw of the same texture may have left the other mode.
    // Textures with transparent pixels keep the blending that upload() gave them.
    if (c->opaque) SDL_SetTextureBlendMode(c->texture, tint.a < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (quarter < 0) {
        SDL_RenderCopyExF(renderer_, c->texture, nullptr, &px, degrees, nullptr, SDL_FLIP_NONE);
        return;
    }
    if (quarter % 2 == 1) {  // turned on its side: same centre, sides swapped
        float cx = px.x + px.w / 2, cy = px.y + px.h / 2;
        // A box at (0, 0) of 100 by 50 has its centre at (50, 25) and becomes 50 by 100 at (25,
        // -25).
        px = {cx - px.h / 2, cy - px.w / 2, px.h, px.w};
    }
    SDL_RenderCopyF(renderer_, c->texture, nullptr, &px);
}

// Lets SVG art run on beyond the frame, for the space around it in the window. Pictures whose view
// box cannot be read, and empty rectangles, fall back to drawPicture() within the frame.
void SdlPainter::drawBackdrop(const Picture& p, const Rect& frame, const Rect& dst, Color tint) {
    // Only SVG art can go on past its edges; any other picture stays on its own rectangle.
    auto known = viewBoxes_.find(p.id);
    if (known == viewBoxes_.end()) {
        std::optional<Rect> box;
        if (const std::filesystem::path svg = fileOf(p.id, ".svg"); !svg.empty()) {
            std::ifstream in(svg, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (Rect own; viewBoxOf(bytes, own)) box = own;
        }
        // A missing view box is remembered too, so the file is read once per picture and not each
        // frame.
        known = viewBoxes_.emplace(p.id, box).first;
    }
    if (!known->second || frame.w <= 0 || frame.h <= 0 || dst.w <= 0 || dst.h <= 0) {
        drawPicture(p, frame, 0, tint);
        return;
    }
    // `frame` shows the view box; `dst` shows the same art, scaled alike, wherever it lies.
    const Rect& own = *known->second;
    const float sx = own.w / frame.w, sy = own.h / frame.h;
    // With a view box 100 wide on a frame 50 wide at 0, one pixel of frame width is 2 units of
    // art; a dst from -10 with width 70 shows art from -20 with width 140.
    const Rect region{own.x + (dst.x - frame.x) * sx, own.y + (dst.y - frame.y) * sy, dst.w * sx, dst.h * sy};
    SDL_FRect px = toPixels(dst);
    if (px.w < 0.5f || px.h < 0.5f) return;
    if (drawing_) noteCover(px, tint.a);
    const int w = std::max(1, int(std::lround(px.w))), h = std::max(1, int(std::lround(px.h)));
    // Widens the clip from the frame to the window, unless a pushed clip is in force. The
    // applyClip() after the copy must follow, or later draws could spill out of the frame.
    applyClip(true);
    copy(picture(p.id, w, h, 0, &region), px, 0, 0, tint, p.id, true);
    applyClip();
}

void SdlPainter::fillBackdrop(const Rect& dst, Color color) {
    SDL_FRect px = toPixels(dst);
    if (drawing_) {
        noteCover(px, color.a);
        noteShape("", px, color.a, true);
    }
    applyClip(true);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
    SDL_RenderFillRectF(renderer_, &px);
    applyClip();
}

// Opened fonts stay open until the destructor. A failure is kept as null, so it is not tried
// again.
TTF_Font* SdlPainter::font(int px, bool bold) {
    auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::string& file = bold && !boldFont_.empty() ? boldFont_ : regularFont_;
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
    fonts_[key] = f;
    return f;
}

// The colour is not in the key because it is applied at the copy; the size is, since glyphs are
// rasterised for it.
SdlPainter::Cached* SdlPainter::text(const std::string& s, int px, bool bold) {
    auto key = std::make_tuple(s, px, bold);
    bool found = false;
    if (Cached* c = lookUp(texts_, key, found); found) return c;
    SDL_Surface* surf = nullptr;
    // Rendered white; the colour is applied when drawn.
    if (TTF_Font* f = font(px, bold)) surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    return remember(texts_[key], surf);
}

void SdlPainter::drawText(std::string_view str, const Rect& box, const TextStyle& style) {
    // A size of 40 at a scale of 1.5 gives 45. The floor of 6 keeps tiny texts from asking for a
    // font size of zero.
    const int px = std::max(6, int(std::lround(style.size * scale_ * 0.75f)));  // size is the line height; fonts take points
    TTF_Font* f = font(px, style.bold);
    if (!f) return;
    // A minimum size of 20 for that same text gives 22.5 / 45, so it may shrink to half before it
    // is cut.
    const SDL_FRect area = toPixels(box);
    // Too long for its box: shrink rather than spill, and past the smallest size, cut.
    const float minScale = style.minSize > 0 ? std::min(1.f, style.minSize * scale_ * 0.75f / float(px)) : 0.f;
    Cached* c = str.empty() ? nullptr : text(std::string(str), px, style.bold);
    if (!c && !style.caret) return;
    TextFit fit{std::string(str), 1, false};
    if (c && area.w > 0 && float(c->w) > area.w) fit = fitted(str, px, style.bold, area.w, minScale);
    // The surface made above holds the whole text, so a cut one needs its own.
    if (fit.cut) c = text(fit.shown, px, style.bold);
    if (!c && !style.caret) return;
    float k = fit.scale;
    if (c && area.w > 0 && float(c->w) * k > area.w) k = area.w / float(c->w);  // the surface is a little wider than measured
    // An empty text has no surface; the font's height stands in for it so that the caret has its
    // usual height.
    const float w = c ? float(c->w) * k : 0.f, h = (c ? float(c->h) : float(TTF_FontHeight(f))) * k;
    float x = area.x + (area.w - w) / 2;
    if (style.align == TextAlign::Left) x = area.x;
    if (style.align == TextAlign::Right) x = area.x + area.w - w;
    const SDL_FRect dst{x, area.y + (area.h - h) / 2, w, h};
    const Color mark = style.markColor;
    if (style.selected && c) {
        // The selection: a light wash of the mark's colour behind the text, within its box.
        const float pad = std::max(1.f, 3 * scale_);
        const float l = std::max(area.x, dst.x - pad), r = std::min(area.x + area.w, dst.x + dst.w + pad);
        const SDL_FRect wash{l, dst.y, r - l, dst.h};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, channel(mark.r), channel(mark.g), channel(mark.b), channel(mark.a * 0.22f));
        SDL_RenderFillRectF(renderer_, &wash);
    }
    if (c) {
        tintTexture(c->texture, style.color);
        SDL_RenderCopyF(renderer_, c->texture, nullptr, &dst);
    }
    if (style.caret) {
        // A bar after the last character (at the start of an empty text), kept inside the box.
        const float cw = std::max(1.f, std::round(4 * scale_)), ch = h * 0.78f;
        // The upper limit is kept from falling below the lower one, as std::clamp requires; in a
        // box narrower than the bar, the bar sits at the left edge.
        const float cx = std::clamp(dst.x + dst.w + std::max(1.f, 2 * scale_), area.x, area.x + std::max(0.f, area.w - cw));
        const SDL_FRect bar{cx, dst.y + (h - ch) / 2, cw, ch};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, channel(mark.r), channel(mark.g), channel(mark.b), channel(mark.a));
        SDL_RenderFillRectF(renderer_, &bar);
    }
    if (drawing_ && c) {
        const SDL_FRect ink{dst.x + dst.w * c->left, dst.y + dst.h * c->top, dst.w * (c->right - c->left), dst.h * (c->bottom - c->top)};
        // The size recorded is the one after shrinking. The text starts as not covered, and
        // noteCover() changes that if a later layer hides it.
        drawing_->texts.push_back({fit.shown, float(px) * k, style.bold, dst, ink, area, style.color, false, fit.cut,
                                   drawing_->source, drawing_->next++});
    }
}

// Results are cached because fitting measures the text. Width is keyed in sixteenths of a pixel
// and the smallest scale in 1/4096, so a width of 100.25 becomes 1604 and float noise does not
// cause misses.
TextFit SdlPainter::fitted(std::string_view str, int px, bool bold, float width, float minScale) {
    auto key = std::make_tuple(std::string(str), px, bold, int(std::lround(width * 16)), int(std::lround(minScale * 4096)));
    if (auto it = fits_.find(key); it != fits_.end()) return it->second;
    TTF_Font* f = font(px, bold);
    auto measure = [f](std::string_view s) {
        int w = 0, h = 0;
        return f && TTF_SizeUTF8(f, std::string(s).c_str(), &w, &h) == 0 ? float(w) : 0.f;
    };
    // Dropping the whole cache is harmless, as callers get copies and hold nothing inside it.
    if (fits_.size() > 512) fits_.clear();  // a few lines are ever too long at once
    return fits_[key] = TextFit::of(str, width, minScale, measure);
}

// Position and size are in pixels, not reference units, so the overlay does not scale with the
// game. It sets no clip of its own.
void SdlPainter::drawOverlayText(const std::string& s, int x, int y, int pixelSize) {
    Cached* c = text(s, pixelSize, true);
    if (!c) return;
    SDL_Rect bg{x - 6, y - 3, c->w + 12, c->h + 6};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 170);
    SDL_RenderFillRect(renderer_, &bg);
    tintTexture(c->texture, Color::rgb(0xB4FFA0));
    SDL_Rect dst{x, y, c->w, c->h};
    SDL_RenderCopy(renderer_, c->texture, nullptr, &dst);
}

SdlPainter::Cached* SdlPainter::roundedRect(int w, int h, int radius) {
    auto key = std::make_tuple(w, h, radius);
    bool found = false;
    if (Cached* c = lookUp(shapes_, key, found); found) return c;
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h << "'><rect width='" << w
        << "' height='" << h << "' rx='" << radius << "' fill='#ffffff'/></svg>";
    std::string doc = svg.str();
    // The stream reads `doc` in place without copying it, so the string must outlive the loading.
    SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), int(doc.size()));
    SDL_Surface* s = rw ? IMG_LoadSVG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    return remember(shapes_[key], s);
}

// Returns a white outline whose outer edge touches the raster's edge. The caller must see that
// both sides are larger than the line, or the inner rectangle would have no size.
SdlPainter::Cached* SdlPainter::ring(int w, int h, int radius, int line) {
    auto key = std::make_tuple(w, h, radius, line);
    bool found = false;
    if (Cached* c = lookUp(rings_, key, found); found) return c;
    // The stroke is centred on its path: the path goes half a line in from the edge.
    const float in = line / 2.f;
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h << "'><rect x='" << in << "' y='" << in
        << "' width='" << (w - line) << "' height='" << (h - line) << "' rx='" << std::max(0.f, radius - in)
        << "' fill='none' stroke='#ffffff' stroke-width='" << line << "'/></svg>";
    std::string doc = svg.str();
    SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), int(doc.size()));
    SDL_Surface* s = rw ? IMG_LoadSVG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    return remember(rings_[key], s);
}

void SdlPainter::noteShape(const std::string& picture, SDL_FRect where, float alpha, bool backdrop) {
    // Only what the clip in force lets through is seen.
    const SDL_Rect& c = !clips_.empty() ? clips_.back() : backdrop ? windowClip_ : frameClip_;
    const float l = std::max(where.x, float(c.x)), t = std::max(where.y, float(c.y));
    const float r = std::min(where.x + where.w, float(c.x + c.w)), b = std::min(where.y + where.h, float(c.y + c.h));
    where = {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
    if (where.w <= 0 || where.h <= 0) return;
    drawing_->shapes.push_back({picture, where, alpha, drawing_->source, drawing_->next++});
}

void SdlPainter::noteCover(const SDL_FRect& r, float alpha) {
    if (alpha < 0.3f) return;  // a faint layer hides nothing
    // Only texts drawn so far are in the list, so a layer marks those beneath it and not those
    // drawn after it. This is why it is called as each layer is drawn.
    for (DrawnText& t : drawing_->texts) {
        const SDL_FRect& b = t.where;
        // One layer has to cover the whole text, give or take a pixel on each side: a text from 10
        // to 60 counts as covered by a layer from 11 to 59. Two layers with half each do not add
        // up.
        if (r.x <= b.x + 1 && r.y <= b.y + 1 && r.x + r.w >= b.x + b.w - 1 && r.y + r.h >= b.y + b.h - 1) t.covered = true;
    }
}

// Where a picture is missing: a magenta box crossed in black, which nobody takes for part of the game.
void SdlPainter::drawPlaceholder(const SDL_FRect& px) {
    // Blending is off, so the box shows at full strength even where the picture would have been
    // faint.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 255, 0, 255, 255);
    SDL_RenderFillRectF(renderer_, &px);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderDrawRectF(renderer_, &px);
    SDL_RenderDrawLineF(renderer_, px.x, px.y, px.x + px.w - 1, px.y + px.h - 1);
    SDL_RenderDrawLineF(renderer_, px.x + px.w - 1, px.y, px.x, px.y + px.h - 1);
}

void SdlPainter::fillRect(const Rect& r, Color color, float radius) {
    SDL_FRect px = toPixels(r);
    if (drawing_) {
        noteCover(px, color.a);
        noteShape("", px, color.a);
    }
    if (radius <= 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, channel(color.r), channel(color.g), channel(color.b), channel(color.a));
        SDL_RenderFillRectF(renderer_, &px);
        return;
    }
    // The texture is stretched to the box, so its radius grows with it: for a box 100 wide and a
    // radius of 10 pixels, the raster is 108 wide with a radius of 11, close to 10 once drawn.
    Cached* c = roundedRect(bucket(px.w), bucket(px.h), int(std::lround(radius * scale_ * bucket(px.w) / std::max(1.f, px.w))));
    if (!c) return;
    tintTexture(c->texture, color);
    SDL_RenderCopyF(renderer_, c->texture, nullptr, &px);
}

void SdlPainter::strokeRect(const Rect& r, Color color, float radius, float width) {
    SDL_FRect px = toPixels(r);
    const int line = std::max(1, int(std::lround(width * scale_)));
    // With less room than two lines the sides would meet; this also keeps the size of ring()'s
    // path above zero.
    if (px.w < 2 * line || px.h < 2 * line) return;
    // An outline hides nothing under its middle: it is noted, but covers no text.
    if (drawing_) noteShape("", px, color.a);
    // Drawn at its own pixel size: a stretched ring would thicken its sides unevenly.
    Cached* c = ring(int(std::lround(px.w)), int(std::lround(px.h)), int(std::lround(radius * scale_)), line);
    if (!c) return;
    tintTexture(c->texture, color);
    SDL_RenderCopyF(renderer_, c->texture, nullptr, &px);
}

void SdlPainter::applyClip(bool backdrop) {
    // An empty clip rectangle draws nothing, as it should: nothing of it is being painted.
    if (!clips_.empty()) SDL_RenderSetClipRect(renderer_, &clips_.back());
    else SDL_RenderSetClipRect(renderer_, backdrop ? &windowClip_ : &frameClip_);
}

void SdlPainter::pushClip(const Rect& r) {
    SDL_FRect px = toPixels(r);
    SDL_Rect c{int(std::floor(px.x)), int(std::floor(px.y)), int(std::ceil(px.w)), int(std::ceil(px.h))};
    // This may refer into clips_, so it must not be used after the push_back() below, which can
    // move the elements.
    const SDL_Rect& outer = !clips_.empty() ? clips_.back() : frameClip_;
    SDL_Rect out;
    // An empty clip is pushed all the same, so that each pushClip() has an entry for its popClip()
    // to remove. Intersecting with the outer clip means a nested one can only shrink.
    if (!SDL_IntersectRect(&outer, &c, &out)) out = {c.x, c.y, 0, 0};
    clips_.push_back(out);
    applyClip();
}

void SdlPainter::popClip() {
    // A pop without a push is harmless and just puts the frame's clip back.
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void SdlPainter::endFrame() {
    ++frame_;
    if (frame_ % 120) return;
    auto sweep = [this](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            // Remembered failures age out here as well, so a picture that could not be read is
            // tried again after a long pause, though missing_ keeps the warning from repeating.
            if (frame_ - it->second.lastUsed > kKeepFrames) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(pictures_);
    sweep(texts_);
    sweep(shapes_);
    sweep(rings_);
}

}  // namespace rt::sdl
