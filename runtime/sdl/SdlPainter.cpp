#include "SdlPainter.h"

#include <SDL_image.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace rt::sdl {

namespace {

// Rounds a pixel size up to one of four steps per octave.
int bucket(float px) {
    if (px <= 4) return 4;
    float step = std::pow(2.f, std::ceil(std::log2(px) * 4.f) / 4.f);
    return int(std::ceil(step));
}

std::string findFont(bool bold) {
    const char* regular[] = {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    const char* heavy[] = {"/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
    for (const char* p : bold ? heavy : regular)
        if (std::filesystem::exists(p)) return p;
    return {};
}

constexpr uint64_t kKeepFrames = 600;  // about ten seconds unused

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, std::filesystem::path pictureFolder, Log& log)
    : renderer_(renderer), folder_(std::move(pictureFolder)), log_(log) {
    if (!TTF_WasInit()) TTF_Init();
    regularFont_ = findFont(false);
    boldFont_ = findFont(true);
    if (regularFont_.empty()) log_.warning("text: no font found (install fonts-noto-core or fonts-dejavu-core)");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
}

SdlPainter::~SdlPainter() {
    for (auto& [_, c] : pictures_) SDL_DestroyTexture(c.texture);
    for (auto& [_, c] : texts_) SDL_DestroyTexture(c.texture);
    for (auto& [_, c] : shapes_) SDL_DestroyTexture(c.texture);
    for (auto& [_, f] : fonts_) TTF_CloseFont(f);
}

void SdlPainter::setTransform(float scale, float ox, float oy) {
    scale_ = scale;
    ox_ = ox;
    oy_ = oy;
}

SDL_FRect SdlPainter::toPixels(const Rect& r) const { return {r.x * scale_ + ox_, r.y * scale_ + oy_, r.w * scale_, r.h * scale_}; }

SDL_Texture* SdlPainter::upload(SDL_Surface* s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
    return t;
}

SdlPainter::Cached* SdlPainter::picture(const std::string& id, int w, int h) {
    auto key = std::make_tuple(id, w, h);
    auto it = pictures_.find(key);
    if (it != pictures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    SDL_Surface* s = nullptr;
    auto svg = folder_ / (id + ".svg");
    auto png = folder_ / (id + ".png");
    if (std::filesystem::exists(svg)) {
        SDL_RWops* rw = SDL_RWFromFile(svg.string().c_str(), "rb");
        if (rw) s = IMG_LoadSizedSVG_RW(rw, w, h);
        if (rw) SDL_RWclose(rw);
    } else if (std::filesystem::exists(png)) {
        s = IMG_Load(png.string().c_str());
    }
    Cached c;
    if (s) {
        c.w = s->w;
        c.h = s->h;
        c.texture = upload(s);
    } else if (!missing_[id]) {
        missing_[id] = true;
        log_.warning("picture '" + id + "' is missing or broken: " + SDL_GetError());
    }
    c.lastUsed = frame_;
    auto& stored = pictures_[key] = c;
    return stored.texture ? &stored : nullptr;
}

void SdlPainter::drawPicture(const Picture& p, const Rect& dst, float degrees, Color tint) {
    SDL_FRect px = toPixels(dst);
    if (px.w < 0.5f || px.h < 0.5f) return;
    Cached* c = picture(p.id, bucket(px.w), bucket(px.h));
    if (!c) return;
    auto ch = [](float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    SDL_SetTextureColorMod(c->texture, ch(tint.r), ch(tint.g), ch(tint.b));
    SDL_SetTextureAlphaMod(c->texture, ch(tint.a));
    if (degrees != 0) SDL_RenderCopyExF(renderer_, c->texture, nullptr, &px, degrees, nullptr, SDL_FLIP_NONE);
    else SDL_RenderCopyF(renderer_, c->texture, nullptr, &px);
}

TTF_Font* SdlPainter::font(int px, bool bold) {
    auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::string& file = bold && !boldFont_.empty() ? boldFont_ : regularFont_;
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
    fonts_[key] = f;
    return f;
}

SdlPainter::Cached* SdlPainter::text(const std::string& s, int px, bool bold) {
    auto key = std::make_tuple(s, px, bold);
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    Cached c;
    if (TTF_Font* f = font(px, bold)) {
        // Rendered white; the colour is applied when drawn.
        if (SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255})) {
            c.w = surf->w;
            c.h = surf->h;
            c.texture = upload(surf);
        }
    }
    c.lastUsed = frame_;
    auto& stored = texts_[key] = c;
    return stored.texture ? &stored : nullptr;
}

void SdlPainter::drawText(std::string_view str, const Rect& box, const TextStyle& style) {
    int px = std::max(6, int(std::lround(style.size * scale_ * 0.75f)));  // size is the line height; fonts take points
    Cached* c = text(std::string(str), px, style.bold);
    if (!c) return;
    SDL_FRect area = toPixels(box);
    float w = float(c->w), h = float(c->h);
    if (area.w > 0 && w > area.w) {  // too long for its box: shrink rather than spill
        h *= area.w / w;
        w = area.w;
    }
    float x = area.x + (area.w - w) / 2;
    if (style.align == TextAlign::Left) x = area.x;
    if (style.align == TextAlign::Right) x = area.x + area.w - w;
    SDL_FRect dst{x, area.y + (area.h - h) / 2, w, h};
    auto ch = [](float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    SDL_SetTextureColorMod(c->texture, ch(style.color.r), ch(style.color.g), ch(style.color.b));
    SDL_SetTextureAlphaMod(c->texture, ch(style.color.a));
    SDL_RenderCopyF(renderer_, c->texture, nullptr, &dst);
}

void SdlPainter::drawOverlayText(const std::string& s, int x, int y, int pixelSize) {
    Cached* c = text(s, pixelSize, true);
    if (!c) return;
    SDL_Rect bg{x - 6, y - 3, c->w + 12, c->h + 6};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 170);
    SDL_RenderFillRect(renderer_, &bg);
    SDL_SetTextureColorMod(c->texture, 180, 255, 160);
    SDL_SetTextureAlphaMod(c->texture, 255);
    SDL_Rect dst{x, y, c->w, c->h};
    SDL_RenderCopy(renderer_, c->texture, nullptr, &dst);
}

SdlPainter::Cached* SdlPainter::roundedRect(int w, int h, int radius) {
    auto key = std::make_tuple(w, h, radius);
    auto it = shapes_.find(key);
    if (it != shapes_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    std::ostringstream svg;
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h << "'><rect width='" << w
        << "' height='" << h << "' rx='" << radius << "' fill='#ffffff'/></svg>";
    std::string doc = svg.str();
    SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), int(doc.size()));
    SDL_Surface* s = rw ? IMG_LoadSVG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    Cached c;
    if (s) {
        c.w = s->w;
        c.h = s->h;
        c.texture = upload(s);
    }
    c.lastUsed = frame_;
    auto& stored = shapes_[key] = c;
    return stored.texture ? &stored : nullptr;
}

void SdlPainter::fillRect(const Rect& r, Color color, float radius) {
    SDL_FRect px = toPixels(r);
    auto ch = [](float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    if (radius <= 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, ch(color.r), ch(color.g), ch(color.b), ch(color.a));
        SDL_RenderFillRectF(renderer_, &px);
        return;
    }
    Cached* c = roundedRect(bucket(px.w), bucket(px.h), int(std::lround(radius * scale_ * bucket(px.w) / std::max(1.f, px.w))));
    if (!c) return;
    SDL_SetTextureColorMod(c->texture, ch(color.r), ch(color.g), ch(color.b));
    SDL_SetTextureAlphaMod(c->texture, ch(color.a));
    SDL_RenderCopyF(renderer_, c->texture, nullptr, &px);
}

void SdlPainter::applyClip() {
    if (clips_.empty()) SDL_RenderSetClipRect(renderer_, nullptr);
    else SDL_RenderSetClipRect(renderer_, &clips_.back());
}

void SdlPainter::pushClip(const Rect& r) {
    SDL_FRect px = toPixels(r);
    SDL_Rect c{int(std::floor(px.x)), int(std::floor(px.y)), int(std::ceil(px.w)), int(std::ceil(px.h))};
    if (!clips_.empty()) {
        SDL_Rect out;
        if (!SDL_IntersectRect(&clips_.back(), &c, &out)) out = {c.x, c.y, 0, 0};
        c = out;
    }
    clips_.push_back(c);
    applyClip();
}

void SdlPainter::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void SdlPainter::endFrame() {
    ++frame_;
    if (frame_ % 120) return;
    auto sweep = [this](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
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
}

}  // namespace rt::sdl
