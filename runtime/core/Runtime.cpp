/*
 * Drives the screen tree one frame at a time: frame() advances the clock, runs posted functions,
 * polls the network, then handles starts, taps, typing, updates, delayed calls, routines and
 * tweens in that order. After draw() has walked the tree, endFrame() resumes the last routines,
 * frees queued objects, loads the requested screen and saves changed stores. destroyLater() and
 * loadScreen() only note what is wanted until then, so loops over the tree do not lose objects
 * under them. activationEpoch_ counts changes in what is active, so that waiting starts are
 * searched only when one may have become ready.
 */
#include "core/Runtime.h"

#include <algorithm>
#include <limits>

#include "scene/Button.h"
#include "scene/Image.h"

namespace rt {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

Runtime::Runtime(Services s, uint64_t seed)
    : random_(seed), tweens_(clock_), scheduler_(clock_, log_) {
    if (!s.sound) { ownSound_ = std::make_unique<SoundOutput>(); s.sound = ownSound_.get(); }
    if (!s.store) { ownStore_ = std::make_unique<MemoryStore>(); s.store = ownStore_.get(); }
    if (!s.resumeStore) { ownResumeStore_ = std::make_unique<MemoryStore>(); s.resumeStore = ownResumeStore_.get(); }
    if (!s.platform) { ownPlatform_ = std::make_unique<Platform>(); s.platform = ownPlatform_.get(); }
    if (!s.http) { ownHttp_ = std::make_unique<Http>(); s.http = ownHttp_.get(); }
    if (!s.socket) { ownSocket_ = std::make_unique<Socket>(); s.socket = ownSocket_.get(); }
    if (!s.reachability) { ownReachability_ = std::make_unique<Reachability>(); s.reachability = ownReachability_.get(); }
    if (!s.deviceId) { ownDeviceId_ = std::make_unique<DeviceId>(); s.deviceId = ownDeviceId_.get(); }
    if (!s.share) { ownShare_ = std::make_unique<Share>(); s.share = ownShare_.get(); }
    if (!s.ads) { ownAds_ = std::make_unique<ads::AdNetwork>(); s.ads = ownAds_.get(); }
    // From here on no service pointer is null, which is why the accessors and the frame loop use
    // them unchecked.
    services_ = s;
    sound_ = s.sound;
    store_ = s.store;
    platform_ = s.platform;
    root_ = std::make_unique<Object>(*this, "", nullptr);
    // Comes last, so that the network is handed a runtime whose services and root are in place.
    s.ads->attach(*this);
}

Runtime::~Runtime() {
    // Tear the tree down with its hooks, so components can let go of services.
    while (root_->childCount() > 0) destroyNow(root_->childAt(root_->childCount() - 1));
}

// While a screen is being built, awake() is put off until performScreenLoad() has the whole tree;
// at other times it runs here, at once. start() waits for runStarts() in both cases.
void Runtime::registerComponent(Component& c) {
    if (building_) {
        pendingAwakes_.push_back(&c);
    } else {
        c.awoken_ = true;
        c.awake();
        if (c.isActiveAndEnabled()) c.onEnable();
    }
    if (c.wantsStart()) pendingStarts_.push_back(&c);
    else c.started_ = true;
    // Without a new epoch runStarts() would skip its search and miss the start just queued.
    activationChanged();
}

void Runtime::requestUpdates(Component& c) {
    if (c.updating_) return;
    c.updating_ = true;
    updaters_.push_back(&c);
}

// The object stays in the tree until finishDestroys(). Queuing it twice does no harm, since
// forgetSubtree() erases all its entries before it is freed.
void Runtime::destroyLater(Object& o) { destroyQueue_.push_back(&o); }

bool Runtime::loadScreen(const std::string& name) {
    if (!screens_.find(name)) {
        log_.warning("no screen named '" + name + "'");
        return false;
    }
    // A later request in the same frame replaces this one. The name was checked above because
    // performScreenLoad() uses the builder it finds without a null test.
    pendingScreen_ = name;
    return true;
}

bool Runtime::loadScreenNow(const std::string& name) {
    if (!screens_.find(name)) {
        log_.warning("no screen named '" + name + "'");
        return false;
    }
    performScreenLoad(name);
    return true;
}

void Runtime::performScreenLoad(std::string name) {
    // Cleared before any hook runs, so a screen requested during this load is kept for the next
    // endFrame().
    pendingScreen_.clear();
    // Gathered first, because destroyNow() detaches children from the root and would shift the
    // indices of a loop over them.
    std::vector<Object*> leaving;
    for (size_t i = 0; i < root_->childCount(); ++i)
        if (!root_->childAt(i).survivesScreenChange()) leaving.push_back(&root_->childAt(i));
    for (Object* o : leaving) destroyNow(*o);
    screen_ = name;
    Object& screenRoot = *root_;
    building_ = true;
    (*screens_.find(name))(*this, screenRoot);
    building_ = false;
    // Awake runs once every object of the screen exists and has its values.
    auto awakes = std::exchange(pendingAwakes_, {});
    // building_ is false again, so a component added by one of these awake() calls is awoken at
    // once and does not join this list.
    for (Component* c : awakes) {
        if (c->destroyed_) continue;
        c->awoken_ = true;
        c->awake();
    }
    // A second pass, so that each component built with the screen has had awake() before the first
    // onEnable() among them.
    for (Component* c : awakes)
        if (!c->destroyed_ && c->isActiveAndEnabled()) c->onEnable();
    activationChanged();
    // Covers the whole tree, so components that survived from the previous screen are told too.
    for (Component* c : allComponents())
        if (!c->destroyed_) c->onScreenLoaded();
    runStarts();
}

namespace {
void collectComponents(const Object& o, std::vector<Component*>& out) {
    for (auto& c : o.components()) out.push_back(c.get());
    for (size_t i = 0; i < o.childCount(); ++i) collectComponents(o.childAt(i), out);
}

// Drawing order: an object's components, then its children in order.
void drawTree(Object& o, Painter& painter, const std::function<void(const Object&)>* entering) {
    // An inactive object hides its whole subtree, and `entering` is not told of it.
    if (!o.activeSelf()) return;
    if (entering) (*entering)(o);
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        if (c.enabled()) c.draw(painter);
    }
    for (size_t i = 0; i < o.childCount(); ++i) drawTree(o.childAt(i), painter, entering);
}
}  // namespace

void Runtime::visitComponents(const std::function<bool(Component&)>& fn) const {
    for (Component* c : allComponents())
        if (!c->destroyed_ && !fn(*c)) return;
}

void Runtime::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(fn));
    // Set under the lock together with the push; the release pairs with the acquire in runPosted()
    // and nextEventIn().
    anyPosted_.store(true, std::memory_order_release);
}

bool Runtime::runPosted() {
    // Nearly every frame has nothing posted: that is seen without the lock.
    if (!anyPosted_.load(std::memory_order_acquire)) return false;
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(postedMutex_);
        // Swapped out so the functions run without the lock: one that calls post() does not
        // deadlock, and what it posts waits for the next frame. Clearing the flag in the same
        // locked step keeps it from wiping out the mark of a later post.
        due.swap(posted_);
        anyPosted_.store(false, std::memory_order_relaxed);
    }
    for (auto& fn : due) fn();
    return !due.empty();
}

std::vector<Component*> Runtime::allComponents() const {
    // A snapshot: hooks called over it may add components (destruction waits for the frame's end).
    std::vector<Component*> all;
    collectComponents(*root_, all);
    return all;
}

void Runtime::runStarts() {
    // Most pending starts belong to hidden objects; look again only after a change.
    if (startsCheckedAt_ == activationEpoch_) return;
    // Noted before the starts run: if the epoch is 5 and a start() raises it to 6, the next call
    // sees the difference and searches again.
    startsCheckedAt_ = activationEpoch_;
    // By index, because start() may add components and so grow the list; those are reached in this
    // same pass.
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->start();
    }
    std::erase_if(pendingStarts_, [](Component* c) { return c->started_; });
}

void Runtime::frame(double dt) {
    // These four are read before any work is done, so that the end of the frame can tell whether
    // something was waiting or has changed.
    const bool hadInput = input_.hasPending();
    const size_t pendingBefore = scheduler_.pendingCount();
    const double dueIn = scheduler_.nextEventIn();
    const uint64_t epoch = activationEpoch_;
    clock_.advance(dt);
    const bool ranPosted = runPosted();
    services_.http->poll();
    services_.socket->poll();
    services_.reachability->poll();
    runStarts();
    for (Vec2 p : input_.beginFrame()) {
        keyFocus_.tapped();
        dispatchTap(p);
    }
    // Goes before takeKeys(), so that the keys an edited field uses up are gone when the focus
    // ring looks.
    applyTyping();
    keyFocus_.takeKeys();
    for (size_t i = 0; i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        // No update() before start(): a component hidden since its creation gets neither until it
        // is shown.
        if (c->started_ && c->isActiveAndEnabled()) c->update();
    }
    scheduler_.runDueCalls();
    scheduler_.resumeRoutines();
    // Asked before the step, so a tween that finishes in this frame still counts as movement.
    const bool tweening = tweens_.activeCount() > 0;
    tweens_.step(clock_.deltaTime(), clock_.unscaledDeltaTime());
    keyFocus_.afterUpdates();
    // dueIn > dt catches a call that came due even when the pending count ends up equal: one due
    // in 0.01 s makes a 0.02 s frame not still.
    const bool still = !hadInput && !ranPosted && dueIn > dt && scheduler_.pendingCount() == pendingBefore && epoch == activationEpoch_ &&
                       destroyQueue_.empty() && pendingScreen_.empty();
    quiet_ = still && !tweening;
    ambient_ = still && tweening && tweens_.onlyEndless();
}

void Runtime::draw(Painter& painter) {
    drawTree(*root_, painter, nullptr);
    keyFocus_.draw(painter);
}

void Runtime::draw(Painter& painter, const std::function<void(const Object&)>& entering) {
    drawTree(*root_, painter, &entering);
    keyFocus_.draw(painter);
}

void Runtime::endFrame() {
    // Routines go first, so objects they queue for destruction and a screen they ask for are dealt
    // with in this same call.
    scheduler_.resumeEndOfFrame();
    finishDestroys();
    if (!pendingScreen_.empty()) performScreenLoad(std::string(pendingScreen_));
    // The store says why a save failed; it tries again with the next change.
    if (store_->dirty()) store_->flushNewChanges();
    if (services_.resumeStore->dirty()) services_.resumeStore->flushNewChanges();
}

double Runtime::nextEventIn() const {
    if (!pendingScreen_.empty() || input_.hasPending() || !destroyQueue_.empty()) return 0;
    if (anyPosted_.load(std::memory_order_acquire)) return 0;
    // Answers from the network are looked for once a frame.
    if (services_.http->busy() || services_.reachability->busy() || services_.socket->busy()) return Clock::kStep;
    // A pending start counts only if it could run now; those of hidden components must not keep
    // the loop awake.
    if (startsCheckedAt_ != activationEpoch_)
        for (Component* c : pendingStarts_)
            if (c->awoken_ && c->isActiveAndEnabled()) return 0;
    double best = std::min(scheduler_.nextEventIn(), tweens_.nextEventIn());
    float scale = clock_.timeScale();
    // Most updaters have nothing timed: ask that first, it is the cheaper question.
    for (Component* c : updaters_) {
        const double n = c->nextEventIn();
        // An updater answers in scaled time, turned here into real time: 2 s at scale 0.5 is 4 s
        // away, and at scale 0 it never comes.
        if (n < kInf && c->isActiveAndEnabled()) best = std::min(best, scale > 0 ? n / scale : kInf);
    }
    return best;
}

namespace {
// The top-most image under the point is the last one drawn: walking the
// drawing order backwards, the first image that holds the point.
Object* hitWalk(Object& o, Vec2 p) {
    if (!o.activeSelf()) return nullptr;
    // Children are drawn after their parent's image, the last child on top, so they are asked
    // first and in reverse.
    for (size_t i = o.childCount(); i-- > 0;)
        if (Object* hit = hitWalk(o.childAt(i), p)) return hit;
    if (Image* img = o.image(); img && img->enabled() && img->raycastTarget && o.worldRect().contains(p)) return &o;
    return nullptr;
}
}  // namespace

Object* Runtime::hitTest(Vec2 p) {
    return hitWalk(*root_, p);
}

// Climbs from the image hit, so `o` needs no image of its own; if something outside it covers the
// point, the answer is false.
bool Runtime::tapReaches(const Object& o, Vec2 p) {
    for (const Object* hit = hitTest(p); hit; hit = hit->parent())
        if (hit == &o) return true;
    return false;
}

void Runtime::dispatchTap(Vec2 p) {
    Object* hit = hitTest(p);
    // Only a tap on the field's own object keeps the edit open, and the edit ends before the tap
    // reaches a handler.
    if (focused_ && (!hit || &focused_->object() != hit)) focused_->endEdit();
    if (!hit) return;
    Tap tap{p, hit};
    // The tap climbs from the image hit until a component accepts it by returning true; the root
    // itself is not asked.
    for (Object* o = hit; o && o != root_.get(); o = o->parent()) {
        for (size_t i = 0; i < o->components().size(); ++i) {
            Component& c = *o->components()[i];
            if (c.isActiveAndEnabled() && c.onTap(tap)) return;
        }
    }
}

void Runtime::applyTyping() {
    if (!focused_) return;
    // The keys that type (and Enter, which ends the edit) are the field's
    // alone while it is edited: none of them presses a button or moves a piece.
    for (Key k : {Key::Space, Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4, Key::P, Key::W, Key::Up, Key::Down, Key::Left,
                  Key::Right}) {
        input_.consume(k);
    }
    // Both are read before they are consumed below, since the field still has to be told of them.
    bool back = input_.getKeyDown(Key::Backspace), enter = input_.getKeyDown(Key::Enter);
    if (input_.typedText().empty() && !back && !enter) return;
    input_.consume(Key::Backspace);
    input_.consume(Key::Enter);
    focused_->applyTyping(input_.typedText(), back, enter);
}

void Runtime::sendAppPause(bool paused) {
    // The hooks run before the saves, so that what they write to a store is saved with the rest.
    for (Component* c : allComponents())
        if (!c->destroyed_) c->onAppPause(paused);
    // Going to the background is when phones kill apps: keep settings safe.
    if (paused && store_->dirty()) store_->flush();
    if (paused && services_.resumeStore->dirty()) services_.resumeStore->flush();
}

void Runtime::sendAppQuit() {
    for (Component* c : allComponents())
        if (!c->destroyed_) c->onAppQuit();
    if (store_->dirty()) store_->flush();
    if (services_.resumeStore->dirty()) services_.resumeStore->flush();
}

void Runtime::finishDestroys() {
    // The front is read afresh each turn: destroyNow() erases it, perhaps with others, and hooks
    // may queue more.
    while (!destroyQueue_.empty()) {
        Object* o = destroyQueue_.front();
        destroyNow(*o);  // also drops queued descendants
    }
}

void Runtime::forgetSubtree(Object& o) {
    std::erase(destroyQueue_, &o);
    // Children first, so their hooks run while the components of their parent are still there.
    for (size_t i = 0; i < o.childCount(); ++i) forgetSubtree(o.childAt(i));
    for (auto& cp : o.components()) {
        Component* c = cp.get();
        // Only a component that is awake and active gets onDisable(), matching the condition for
        // onEnable().
        if (c->awoken_ && c->enabled_ && o.activeInHierarchy()) c->onDisable();
        c->onDestroy();
        c->destroyed_ = true;
        // From here down, each list and helper holding a plain pointer to the component drops it
        // before the memory goes.
        scheduler_.forget(c);
        std::erase(updaters_, c);
        std::erase(pendingStarts_, c);
        std::erase(pendingAwakes_, c);
        if (focused_ == c) focused_ = nullptr;
        keyFocus_.forget(c);
    }
    tweens_.killTweensOf(&o);
    input_.forget(&o);
}

void Runtime::destroyNow(Object& o) {
    // Must precede the detach, which frees the objects these hooks and lists still refer to.
    forgetSubtree(o);
    if (o.parent()) o.parent()->detachChild(&o);  // frees the subtree
}

}  // namespace rt
