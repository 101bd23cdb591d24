/*
 * Keeps the tree of objects: ownership, order, visibility and placement. A parent owns its
 * children and an object its components, while destruction is handed to the runtime to do later.
 * Visibility is cached in inHierarchy_, which setActive() updates through the whole subtree before
 * any component is told. Placement is not cached: world position and scale are worked out from the
 * parents at each request, with scales above a fadesWithParents object treated specially.
 */
#include "scene/Object.h"

#include <algorithm>
#include <cmath>

#include "core/Runtime.h"
#include "scene/Image.h"

namespace rt {

Object::Object(Runtime& rt, std::string name, Object* parent)
    : rt_(&rt), name_(std::move(name)), parent_(parent), inHierarchy_(!parent || parent->inHierarchy_) {}

Object::~Object() = default;

Object& Object::createChild(std::string name) {
    children_.push_back(std::make_unique<Object>(*rt_, std::move(name), this));
    return *children_.back();
}

Object* Object::child(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

// Follows direct children only, one name per slash; an empty path gives the object itself, and a
// missing name ends the search with null.
Object* Object::find(std::string_view path) const {
    const Object* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        at = at->child(part);
        if (!at) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Object*>(at);
}

int Object::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return int(i);
    return 0;
}

void Object::setSiblingIndex(int p) {
    if (!parent_) return;
    auto& s = parent_->children_;
    int from = siblingIndex();
    int to = std::clamp(p, 0, int(s.size()) - 1);
    if (from == to) return;
    auto self = std::move(s[from]);
    s.erase(s.begin() + from);
    // The index is the final one, because the object has already been taken out: moving A to 2 in
    // A B C D leaves B C D, then gives B C A D.
    s.insert(s.begin() + to, std::move(self));
}

void Object::setActive(bool on) {
    if (active_ == on) return;
    const bool was = inHierarchy_;
    active_ = on;
    rt_->activationChanged();
    const bool now = on && (!parent_ || parent_->inHierarchy_);
    // Switching on a child of a hidden parent stops here; the parent's own setInHierarchy()
    // reaches it later through active_.
    if (now == was) return;
    // Every flag below is right before the first onEnable or onDisable runs.
    setInHierarchy(now);
    notifyActiveChange(was);
}

void Object::setInHierarchy(bool on) {
    inHierarchy_ = on;
    // A child switched off itself is skipped with its subtree, whose flags are already false.
    for (auto& c : children_)
        if (c->active_) c->setInHierarchy(on);
}

void Object::notifyActiveChange(bool wasActive) {
    // Goes by index and reads the size again each time, since a hook may add components and so
    // move the vector's storage.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.enabled_ || !c.awoken_) continue;
        if (wasActive) c.onDisable();
        else c.onEnable();
    }
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->active_) children_[i]->notifyActiveChange(wasActive);
}

Vec3 Object::worldScale() const {
    Vec3 p, s;
    worldTransform(p, s);
    return s;
}

namespace {
// What a parent's scale does to a child below it: sizes it, or, above a
// backdrop, only hides it (a zero scale) and leaves its size alone.
Vec3 parentScale(const Object& parent, bool aboveBackdrop) {
    const Vec3 k = parent.localScale;
    if (!aboveBackdrop) return k;
    return {k.x == 0 ? 0.f : 1.f, k.y == 0 ? 0.f : 1.f, k.z == 0 ? 0.f : 1.f};
}
}  // namespace

Vec3 Object::position() const {
    Vec3 p, s;
    worldTransform(p, s);
    return p;
}

void Object::worldTransform(Vec3& p, Vec3& s) const {
    p = localPosition;
    s = localScale;
    bool backdrop = fadesWithParents;
    for (const Object* o = parent_; o; o = o->parent_) {
        const Vec3 k = parentScale(*o, backdrop);
        // Each step moves from a parent's space into the next one up: a local x of 10 under a
        // parent at 100 with scale 2 becomes 120. Rotation plays no part.
        p = {o->localPosition.x + p.x * k.x, o->localPosition.y + p.y * k.y, o->localPosition.z + p.z * k.z};
        s = {s.x * k.x, s.y * k.y, s.z * k.z};
        // Once set, the flag stays set for all parents further up. A child of a backdrop is still
        // sized by the backdrop's own scale, but not by those above it.
        backdrop = backdrop || o->fadesWithParents;
    }
}

float Object::parentFade() const {
    if (!fadesWithParents) return 1;
    float fade = 1;
    // The smaller of the two scales counts at each level: parents at 0.5 and 0.8 give 0.4. The cap
    // below keeps an overshoot such as 1.1 from raising the opacity.
    for (const Object* o = parent_; o; o = o->parent_) fade *= std::min(std::fabs(o->localScale.x), std::fabs(o->localScale.y));
    return std::min(fade, 1.f);
}

void Object::setPosition(Vec3 world) {
    if (!parent_) { localPosition = world; return; }
    Vec3 pp, ps;
    parent_->worldTransform(pp, ps);
    // An axis on which the parent is scaled to zero has no inverse, so its local coordinate
    // becomes 0.
    auto div = [](float a, float b) { return b == 0 ? 0.f : a / b; };
    localPosition = {div(world.x - pp.x, ps.x), div(world.y - pp.y, ps.y), div(world.z - pp.z, ps.z)};
}

Rect Object::worldRect() const {
    Vec3 s;
    return worldRect(s);
}

Rect Object::worldRect(Vec3& s) const {
    Vec3 p;
    worldTransform(p, s);
    // A mirrored object has a negative scale; the absolute value keeps its width and height
    // positive around the same centre.
    float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
    return {p.x - w / 2, p.y - h / 2, w, h};
}

void Object::attach(std::unique_ptr<Component> c) {
    // Must precede registerComponent(), as the component finds its runtime through this pointer.
    c->object_ = this;
    if (!image_) image_ = dynamic_cast<Image*>(c.get());
    components_.push_back(std::move(c));
    rt_->registerComponent(*components_.back());
}

void Object::destroy() {
    if (destroyPending_) return;
    destroyPending_ = true;
    rt_->destroyLater(*this);
}

std::unique_ptr<Object> Object::detachChild(Object* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            // Ownership passes to the caller, so dropping the result deletes the child and its
            // subtree.
            auto out = std::move(*it);
            children_.erase(it);
            return out;
        }
    return nullptr;
}

}  // namespace rt
