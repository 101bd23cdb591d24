#pragma once
// A named node of the screen tree. Children are drawn in order (later on
// top); hidden objects neither draw, update nor take taps.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/Math.h"
#include "scene/Component.h"

namespace rt {

class Runtime;
class Image;

// The scale an overlay pops in from: nothing to the eye, but more than
// nothing, so that its dim takes taps from the frame it opens on, before
// its tween's first step.
inline constexpr float kPopInScale = 0.01f;

class Object {
public:
    Object(Runtime& rt, std::string name, Object* parent);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Runtime& runtime() const { return *rt_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    Object* parent() const { return parent_; }

    // Adds a child at the end of the drawing order.
    Object& createChild(std::string name);
    size_t childCount() const { return children_.size(); }
    Object& childAt(size_t i) const { return *children_[i]; }
    // Direct child by exact name, first match.
    Object* child(std::string_view name) const;
    // Descendant by a path of child names, "A/B/C".
    Object* find(std::string_view path) const;

    // Position among siblings: the drawing order.
    int siblingIndex() const;
    // Moves this object to position p among its siblings, clamped to the first and last.
    void setSiblingIndex(int p);

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return inHierarchy_; }
    // Shows or hides this object and, with it, everything below it.
    void setActive(bool on);

    // Local transform relative to the parent.
    Vec3 localPosition;
    Vec3 localScale{1, 1, 1};
    Vec3 rotation;  // degrees about x, y, z; drawing turns pictures by z, clockwise on screen
    Vec2 size;      // the rectangle drawn and hit-tested, centred on the position
    // A backdrop: its parents' scales fade it instead of sizing it. It keeps its
    // own size, and takes taps over all of it, while no parent is shrunk to
    // nothing, and is drawn with their scale (up to 1) as its opacity: the dim
    // of an overlay covers the screen from the first frame the overlay pops in.
    bool fadesWithParents = false;

    // Position in screen space (parents' scales and positions applied).
    Vec3 position() const;
    void setPosition(Vec3 world);
    Vec3 worldScale() const;
    // The opacity its parents give a backdrop (1 for any other object).
    float parentFade() const;
    // Screen rectangle of `size`, scaled.
    Rect worldRect() const;
    // The same, with the world scale from the same walk up the parents.
    Rect worldRect(Vec3& scale) const;

    template <class T, class... A>
    T& add(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        // The exact type first: a cheap comparison that finds almost every look-up.
        for (auto& c : components_) {
            const Component& component = *c;
            if (typeid(component) == typeid(T)) return static_cast<T*>(c.get());
        }
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The first image on this object, if any (what taps land on).
    Image* image() const { return image_; }

    // Removes this object and its children at the end of the frame.
    void destroy();
    bool destroyPending() const { return destroyPending_; }
    // Survivors stay when another screen loads.
    void setSurvivesScreenChange(bool on) { survives_ = on; }
    bool survivesScreenChange() const { return survives_; }

private:
    friend class Runtime;
    void attach(std::unique_ptr<Component> c);
    void notifyActiveChange(bool wasActive);
    void setInHierarchy(bool on);
    // Screen position and scale of this object in one walk up the tree.
    void worldTransform(Vec3& position, Vec3& scale) const;
    std::unique_ptr<Object> detachChild(Object* child);

    Runtime* rt_;
    std::string name_;
    Object* parent_;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Image* image_ = nullptr;
    bool active_ = true;
    // Active here and in every parent: asked far more often than anything is
    // shown or hidden, so it is kept up to date by setActive instead.
    bool inHierarchy_ = true;
    bool survives_ = false;
    bool destroyPending_ = false;
};

inline bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

// Before a pop-in: a closed overlay starts from kPopInScale, one part way open keeps its scale.
inline void startPopIn(Object& overlay) {
    if (overlay.localScale.x < kPopInScale) overlay.localScale = {kPopInScale, kPopInScale, kPopInScale};
}

}  // namespace rt
