#pragma once
// A drawing pass kept as a list of commands, so that a back end can tell
// what changed since the last frame and repaint only there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "draw/Painter.h"

namespace rt {

class DrawList : public Painter {
public:
    void drawPicture(const Picture& p, const Rect& dst, float degrees, Color tint) override;
    Rect visibleArea() const override { return visible_; }
    void drawBackdrop(const Picture& p, const Rect& frame, const Rect& dst, Color tint) override;
    void fillBackdrop(const Rect& dst, Color c) override;
    void drawText(std::string_view text, const Rect& box, const TextStyle& style) override;
    void fillRect(const Rect& r, Color c, float radius) override;
    void strokeRect(const Rect& r, Color c, float radius, float width) override;
    void pushClip(const Rect& r) override;
    void popClip() override;

    void clear() { commands_.clear(); }
    // What the drawing pass is told it shows (the reference frame unless set).
    void setVisibleArea(const Rect& r) { visible_ = r; }
    size_t size() const { return commands_.size(); }
    // Draws the commands [from, to) again through `painter`, in order.
    void replay(Painter& painter, size_t from = 0, size_t to = SIZE_MAX) const;
    // How many leading commands the two lists share.
    size_t commonPrefix(const DrawList& other) const;
    // The longest start of at most `n` commands that leaves no clip open.
    size_t closedPrefix(size_t n) const;
    // Where `next` draws differently from this list, as rectangles in the
    // lists' units (those that overlap merged); empty when nothing changed;
    // none when the two cannot be compared command by command (something was
    // added or removed).
    std::optional<std::vector<Rect>> changedAreas(const DrawList& next) const;
    // Grows `area` until no command is cut by its edge unless `cleanCut` says
    // that cutting that command draws the same pixels as drawing it whole.
    // Commands before `from` are not looked at (they are drawn from elsewhere).
    Rect closeOver(Rect area, const std::function<bool(const Rect& bounds)>& cleanCut, size_t from = 0) const;

private:
    enum class Kind { Picture, Text, Fill, PushClip, PopClip, Backdrop, BackdropFill, Stroke };
    struct Command {
        Kind kind;
        Rect rect;  // destination, box or clip
        Rect frame;  // a backdrop's own rectangle
        Picture picture;
        float degrees = 0;
        Color color;
        std::string text;
        TextStyle style;
        float radius = 0;
        float width = 0;  // an outline's line
        bool operator==(const Command&) const;
        Rect bounds() const;  // every pixel the command may touch
    };
    std::vector<Command> commands_;
    Rect visible_{0, 0, kReferenceSize.x, kReferenceSize.y};
};

}  // namespace rt
