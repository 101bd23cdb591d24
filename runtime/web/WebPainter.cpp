#include "WebPainter.h"

#include <algorithm>
#include <cmath>

#include "Canvas.h"

namespace rt::web {

void WebPainter::setTransform(float scale, float ox, float oy, const Rect& frame, const Rect& window) {
    scale_ = scale;
    ox_ = ox;
    oy_ = oy;
    windowClip_ = window;
    frameClip_ = frame.intersect(window);
    clips_.clear();
    applied_ = {-1, -1, -1, -1};  // the canvas starts each picture unclipped
    applyClip();
}

const std::string& WebPainter::fileOf(const std::string& id) {
    auto known = files_.find(id);
    if (known != files_.end()) return known->second;
    std::string found;
    std::error_code ec;
    // WebP for the tutorial's lesson pictures, which the page ships smaller (tools/build-web.sh).
    for (const char* extension : {".svg", ".png", ".webp"}) {
        for (const std::filesystem::path& folder : folders_)
            if (std::filesystem::path f = folder / (id + extension); std::filesystem::exists(f, ec)) {
                found = f.string();
                break;
            }
        if (!found.empty()) break;
    }
    // Not there yet may still come with the page's later pack (canvas.js):
    // asked again at the next frame until then.
    if (found.empty() && ludo_web_files_coming()) {
        static const std::string none;
        return none;
    }
    return files_[id] = found;
}

void WebPainter::applyClip(bool backdrop) {
    const Rect& c = !clips_.empty() ? clips_.back() : backdrop ? windowClip_ : frameClip_;
    if (c == applied_) return;
    applied_ = c;
    ludo_web_clip(c.x, c.y, c.w, c.h);
}

bool WebPainter::outside(const Rect& px, bool backdrop) const {
    const Rect& c = !clips_.empty() ? clips_.back() : backdrop ? windowClip_ : frameClip_;
    const float pad = 2;  // an edge's smoothing
    return px.x - pad >= c.x + c.w || px.x + px.w + pad <= c.x || px.y - pad >= c.y + c.h || px.y + px.h + pad <= c.y;
}

void WebPainter::drawPicture(const Picture& p, const Rect& dst, float degrees, Color tint) {
    const Rect px = toPixels(dst);
    if (px.w < 0.5f || px.h < 0.5f) return;
    if (degrees != 0) {
        // Turned, it may reach as far as its diagonal from its centre.
        const float r = std::sqrt(px.w * px.w + px.h * px.h) / 2;
        if (outside({px.x + px.w / 2 - r, px.y + px.h / 2 - r, 2 * r, 2 * r})) return;
    } else if (outside(px)) {
        return;
    }
    const std::string& file = fileOf(p.id);
    // A missing picture is drawn as the canvas side's placeholder.
    ludo_web_picture(file.empty() ? (p.id + ".missing").c_str() : file.c_str(), px.x, px.y, px.w, px.h, degrees, tint.r, tint.g,
                     tint.b, tint.a);
}

void WebPainter::drawBackdrop(const Picture& p, const Rect& frame, const Rect& dst, Color tint) {
    const std::string& file = fileOf(p.id);
    const Rect f = toPixels(frame), d = toPixels(dst);
    if (outside(d, true) && outside(f, true)) return;
    // Only SVG art goes on past its edges; any other picture stays on its own rectangle.
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".svg") != 0 || d.w < 0.5f || d.h < 0.5f) {
        drawPicture(p, frame, 0, tint);
        return;
    }
    applyClip(true);
    const bool drawn = ludo_web_backdrop(file.c_str(), f.x, f.y, f.w, f.h, d.x, d.y, d.w, d.h, tint.r, tint.g, tint.b, tint.a);
    applyClip();
    if (!drawn) drawPicture(p, frame, 0, tint);
}

void WebPainter::fillBackdrop(const Rect& dst, Color c) {
    const Rect px = toPixels(dst);
    if (outside(px, true)) return;
    applyClip(true);
    ludo_web_fill(px.x, px.y, px.w, px.h, 0, c.r, c.g, c.b, c.a);
    applyClip();
}

void WebPainter::fillRect(const Rect& r, Color c, float radius) {
    const Rect px = toPixels(r);
    if (outside(px)) return;
    ludo_web_fill(px.x, px.y, px.w, px.h, radius * scale_, c.r, c.g, c.b, c.a);
}

void WebPainter::strokeRect(const Rect& r, Color c, float radius, float width) {
    const Rect px = toPixels(r);
    if (outside(px)) return;
    ludo_web_stroke(px.x, px.y, px.w, px.h, radius * scale_, width * scale_, c.r, c.g, c.b, c.a);
}

TextFit WebPainter::fitted(const std::string& s, float px, bool bold, float width, float minScale) {
    auto key = std::make_tuple(s, px, bold, int(std::lround(width * 16)), int(std::lround(minScale * 4096)));
    if (auto it = fits_.find(key); it != fits_.end()) return it->second;
    auto measure = [px, bold](std::string_view t) { return ludo_web_measure(std::string(t).c_str(), px, bold); };
    if (fits_.size() > 512) fits_.clear();  // a few lines are ever too long at once
    return fits_[key] = TextFit::of(s, width, minScale, measure);
}

void WebPainter::drawText(std::string_view str, const Rect& box, const TextStyle& style) {
    // The size is the line's height at the reference resolution; a font's
    // size is its em, three quarters of that, as the window back end sets it.
    const float px = std::max(6.f, std::round(style.size * scale_ * 0.75f));
    const Rect area = toPixels(box);
    const std::string s(str);
    if (s.empty() && !style.caret) return;
    // A line may stand a size above and below its box (canvas.js clips it
    // there), and past its ends when the box has no width.
    if (area.w > 0 && outside({area.x, area.y - 2 * px, area.w, area.h + 4 * px})) return;
    const float minScale = style.minSize > 0 ? std::min(1.f, style.minSize * scale_ * 0.75f / px) : 0.f;
    float natural = s.empty() ? 0.f : ludo_web_measure(s.c_str(), px, style.bold);
    TextFit fit{s, 1, false};
    if (area.w > 0 && natural > area.w) fit = fitted(s, px, style.bold, area.w, minScale);
    if (fit.cut) natural = ludo_web_measure(fit.shown.c_str(), px, style.bold);
    float k = fit.scale;
    if (area.w > 0 && natural * k > area.w) k = area.w / natural;
    const float w = natural * k, h = ludo_web_line_height(px, style.bold) * k;
    float x = area.x + (area.w - w) / 2;
    if (style.align == TextAlign::Left) x = area.x;
    if (style.align == TextAlign::Right) x = area.x + area.w - w;
    const float top = area.y + (area.h - h) / 2;
    const Color mark = style.markColor;
    if (style.selected && !s.empty()) {
        // The selection: a light wash of the mark's colour behind the text, within its box.
        const float pad = std::max(1.f, 3 * scale_);
        const float l = std::max(area.x, x - pad), r = std::min(area.x + area.w, x + w + pad);
        ludo_web_fill(l, top, r - l, h, 0, mark.r, mark.g, mark.b, mark.a * 0.22f);
    }
    if (!fit.shown.empty())
        ludo_web_text(fit.shown.c_str(), x, top, px * k, style.bold, style.color.r, style.color.g, style.color.b, style.color.a,
                      area.w > 0 ? area.x : x, area.w > 0 ? area.w : w);
    if (style.caret) {
        // A bar after the last character (at the start of an empty text), kept inside the box.
        const float cw = std::max(1.f, std::round(4 * scale_)), ch = h * 0.78f;
        const float cx = std::clamp(x + w + std::max(1.f, 2 * scale_), area.x, area.x + std::max(0.f, area.w - cw));
        ludo_web_fill(cx, top + (h - ch) / 2, cw, ch, 0, mark.r, mark.g, mark.b, mark.a);
    }
}

void WebPainter::pushClip(const Rect& r) {
    const Rect px = toPixels(r);
    const Rect c{std::floor(px.x), std::floor(px.y), std::ceil(px.w), std::ceil(px.h)};
    const Rect& outer = !clips_.empty() ? clips_.back() : frameClip_;
    clips_.push_back(outer.intersect(c));
    applyClip();
}

void WebPainter::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

}  // namespace rt::web
