/*
 * Forwards a component's timing, routine and update requests to the runtime, which it reaches
 * through its object, so Object::attach() must have run before any of them.
 */
#include "scene/Component.h"

#include "core/Runtime.h"
#include "scene/Object.h"

namespace rt {

Runtime& Component::runtime() const { return object_->runtime(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    runtime().activationChanged();
    // On a hidden object only the flag changes; Object::notifyActiveChange() reads it once the
    // object is shown.
    if (!awoken_ || !object_->activeInHierarchy()) return;
    if (on) onEnable();
    else onDisable();
}


void Component::invoke(const std::string& name, double delay) { runtime().scheduler().invoke(this, name, delay); }
void Component::cancelInvoke(const std::string& name) { runtime().scheduler().cancelInvoke(this, name); }
bool Component::isInvoking(const std::string& name) const { return runtime().scheduler().isInvoking(this, name); }
void Component::startRoutine(Routine routine) { runtime().scheduler().startRoutine(this, std::move(routine)); }
void Component::requestUpdates() { runtime().requestUpdates(*this); }

}  // namespace rt
