/*
 * Records drawing calls as commands, which can be replayed into another painter or compared with
 * the commands of another pass. commonPrefix and closedPrefix find how much of the start is
 * unchanged and can be split off with no clip left open; changedAreas finds the rectangles where
 * two lists differ, and closeOver widens such a rectangle until the commands at its edge are taken
 * in whole. The last two rest on bounds(), and the comparisons on Command's operator==, so a new
 * kind of command needs its case in both as well as in replay().
 */
#include "draw/DrawList.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// An empty rectangle adds nothing, wherever it lies: {0, 0, 0, 0} with {100, 50, 20, 10} gives the
// second one, not a stretch from the origin.
Rect unite(const Rect& a, const Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    float l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    float r = std::max(a.x + a.w, b.x + b.w), d = std::max(a.y + a.h, b.y + b.h);
    return {l, t, r - l, d - t};
}

}  // namespace

// Compares only the fields that the kind draws with; a text's colour is part of its style. Floats
// must match exactly, so the smallest move counts as a change.
bool DrawList::Command::operator==(const Command& o) const {
    if (kind != o.kind || !(rect == o.rect)) return false;
    switch (kind) {
        case Kind::Picture: return picture == o.picture && degrees == o.degrees && color == o.color;
        case Kind::Text:
            return text == o.text && style == o.style;
        case Kind::Fill: return color == o.color && radius == o.radius;
        case Kind::Stroke: return color == o.color && radius == o.radius && width == o.width;
        case Kind::Backdrop: return picture == o.picture && frame == o.frame && color == o.color;
        case Kind::BackdropFill: return color == o.color;
        case Kind::PushClip:
        case Kind::PopClip: return true;
    }
    return false;
}

Rect DrawList::Command::bounds() const {
    switch (kind) {
        case Kind::Picture: {
            if (std::fmod(std::fabs(degrees), 360.f) == 0) return rect;
            // Turned about its centre: within the circle through its corners.
            float d = std::hypot(rect.w, rect.h);
            // A 30 by 40 picture turned by any angle stays within a square of side 50 about the
            // same centre.
            return {rect.x + rect.w / 2 - d / 2, rect.y + rect.h / 2 - d / 2, d, d};
        }
        case Kind::Text: {
            // A line is about as tall as its size and may stand out of a short box.
            float h = std::max(rect.h, style.size * 1.5f);
            return {rect.x, rect.y + rect.h / 2 - h / 2, rect.w, h};
        }
        default: return rect;
    }
}

void DrawList::drawPicture(const Picture& p, const Rect& dst, float degrees, Color tint) {
    // The braces fill Command in the order its fields are declared, here and in the methods below,
    // so a field added in the middle shifts them all. A width left out is 0.
    commands_.push_back({Kind::Picture, dst, {}, p, degrees, tint, {}, {}, 0});
}

void DrawList::drawBackdrop(const Picture& p, const Rect& frame, const Rect& dst, Color tint) {
    // The destination is stored as rect, which bounds() returns, and the picture's own frame goes
    // second, the reverse of the parameters.
    commands_.push_back({Kind::Backdrop, dst, frame, p, 0, tint, {}, {}, 0});
}

void DrawList::fillBackdrop(const Rect& dst, Color c) { commands_.push_back({Kind::BackdropFill, dst, {}, {}, 0, c, {}, {}, 0}); }

void DrawList::drawText(std::string_view text, const Rect& box, const TextStyle& style) {
    // The text is copied, since the list may outlive the characters the view points to.
    commands_.push_back({Kind::Text, box, {}, {}, 0, {}, std::string(text), style, 0});
}

void DrawList::fillRect(const Rect& r, Color c, float radius) { commands_.push_back({Kind::Fill, r, {}, {}, 0, c, {}, {}, radius}); }

void DrawList::strokeRect(const Rect& r, Color c, float radius, float width) {
    commands_.push_back({Kind::Stroke, r, {}, {}, 0, c, {}, {}, radius, width});
}

void DrawList::pushClip(const Rect& r) { commands_.push_back({Kind::PushClip, r, {}, {}, 0, {}, {}, {}, 0}); }

void DrawList::popClip() { commands_.push_back({Kind::PopClip, {}, {}, {}, 0, {}, {}, {}, 0}); }

size_t DrawList::commonPrefix(const DrawList& o) const {
    size_t n = std::min(commands_.size(), o.commands_.size()), i = 0;
    while (i < n && commands_[i] == o.commands_[i]) ++i;
    return i;
}

// With fill, push, fill, pop, a limit of 3 gives 1, because the clip is still open there, and a
// limit of 4 gives 4.
size_t DrawList::closedPrefix(size_t n) const {
    size_t best = 0;
    int depth = 0;
    for (size_t i = 0; i < std::min(n, commands_.size()); ++i) {
        if (commands_[i].kind == Kind::PushClip) ++depth;
        if (commands_[i].kind == Kind::PopClip) --depth;
        if (depth == 0) best = i + 1;
    }
    return best;
}

void DrawList::replay(Painter& p, size_t from, size_t to) const {
    // Clamping makes the default SIZE_MAX mean the end of the list.
    to = std::min(to, commands_.size());
    for (size_t i = from; i < to; ++i) {
        const Command& c = commands_[i];
        switch (c.kind) {
            case Kind::Picture: p.drawPicture(c.picture, c.rect, c.degrees, c.color); break;
            case Kind::Text: p.drawText(c.text, c.rect, c.style); break;
            case Kind::Fill: p.fillRect(c.rect, c.color, c.radius); break;
            case Kind::Stroke: p.strokeRect(c.rect, c.color, c.radius, c.width); break;
            case Kind::PushClip: p.pushClip(c.rect); break;
            case Kind::PopClip: p.popClip(); break;
            case Kind::Backdrop: p.drawBackdrop(c.picture, c.frame, c.rect, c.color); break;
            case Kind::BackdropFill: p.fillBackdrop(c.rect, c.color); break;
        }
    }
}

Rect DrawList::closeOver(Rect area, const std::function<bool(const Rect&)>& cleanCut, size_t from) const {
    constexpr float kEps = 1e-3f;
    auto holds = [](const Rect& a, const Rect& b) {
        return a.x <= b.x + kEps && a.y <= b.y + kEps && a.x + a.w >= b.x + b.w - kEps && a.y + a.h >= b.y + b.h - kEps;
    };
    // Each pass only grows the area, and a command once held stays held: the
    // passes end, at the latest when the area holds every command.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = from; i < commands_.size(); ++i) {
            const Command& c = commands_[i];
            if (c.kind == Kind::PushClip || c.kind == Kind::PopClip) continue;
            const Rect b = c.bounds();
            const Rect inside = area.intersect(b);
            if (inside.w <= kEps || inside.h <= kEps || holds(area, b)) continue;  // untouched, or wholly inside
            // Only pictures and backdrops can be left cut; text, fills and outlines that cross the
            // edge are taken in whole.
            if ((c.kind == Kind::Picture || c.kind == Kind::Backdrop) && cleanCut(b)) continue;
            area = unite(area, b);
            grew = true;
        }
    }
    return area;
}

std::optional<std::vector<Rect>> DrawList::changedAreas(const DrawList& next) const {
    if (commands_.size() != next.commands_.size()) return std::nullopt;
    std::vector<Rect> areas;
    // Rectangles that merely share an edge do not overlap and stay apart.
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (size_t i = 0; i < commands_.size(); ++i) {
        const Command& a = commands_[i];
        const Command& b = next.commands_[i];
        if (a == b) continue;
        if (a.kind != b.kind) return std::nullopt;
        // Covers both the old place, which must be cleared, and the new one.
        Rect r = unite(a.bounds(), b.bounds());
        // Fold in every area it touches, until it touches none.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t k = 0; k < areas.size(); ++k)
                if (overlap(areas[k], r)) {
                    r = unite(r, areas[k]);
                    // The search restarts, as the larger r may touch an area it missed before.
                    // With areas {0, 0, 10, 10} and {5, 20, 10, 10}, r {12, 5, 10, 20} touches
                    // only the second; their union {5, 5, 17, 25} touches the first too, which
                    // leaves {0, 0, 22, 30}.
                    areas.erase(areas.begin() + long(k));
                    merged = true;
                    break;
                }
        }
        areas.push_back(r);
    }
    return areas;
}

}  // namespace rt
