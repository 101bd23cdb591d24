#pragma once
// Replays a frame onto the page's 2D canvas: pictures are the content's SVG
// files as the browser draws them, text is set in the browser's fonts.
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "draw/Painter.h"
#include "draw/TextFit.h"

namespace rt::web {

class WebPainter : public Painter {
public:
    explicit WebPainter(std::vector<std::filesystem::path> pictureFolders) : folders_(std::move(pictureFolders)) {}

    // Maps reference coordinates to canvas pixels: p * scale + offset.
    // Nothing is drawn outside `window`, and nothing but backdrops outside
    // `frame` (the reference frame's pixels), whatever the clips.
    void setTransform(float scale, float offsetX, float offsetY, const Rect& frame, const Rect& window);
    void drawPicture(const Picture&, const Rect& dst, float degrees, Color tint) override;
    void drawBackdrop(const Picture&, const Rect& frame, const Rect& dst, Color tint) override;
    void fillBackdrop(const Rect& dst, Color) override;
    void drawText(std::string_view, const Rect& box, const TextStyle&) override;
    void fillRect(const Rect&, Color, float radius) override;
    void strokeRect(const Rect&, Color, float radius, float width) override;
    void pushClip(const Rect&) override;
    void popClip() override;

private:
    Rect toPixels(const Rect& r) const { return {r.x * scale_ + ox_, r.y * scale_ + oy_, r.w * scale_, r.h * scale_}; }
    // The picture's file with its extension (SVG first); empty when no folder has it.
    const std::string& fileOf(const std::string& id);
    // Whether `px` (canvas pixels) lies wholly outside where drawing is let
    // through now: a repaint of part of the canvas skips what cannot reach it.
    bool outside(const Rect& px, bool backdrop = false) const;
    // Clips to the last clip pushed, else to the window (backdrops) or the frame.
    void applyClip(bool backdrop = false);
    TextFit fitted(const std::string& s, float px, bool bold, float width, float minScale);

    std::vector<std::filesystem::path> folders_;
    std::map<std::string, std::string> files_;
    std::map<std::tuple<std::string, float, bool, int, int>, TextFit> fits_;
    float scale_ = 1, ox_ = 0, oy_ = 0;
    Rect frameClip_, windowClip_;
    std::vector<Rect> clips_;
    Rect applied_{-1, -1, -1, -1};
};

}  // namespace rt::web
