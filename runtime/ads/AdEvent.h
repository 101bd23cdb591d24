#pragma once
// An event of an ad object: handlers subscribe under an owner key and are
// called in the order they subscribed. A handler removed while the event is
// being raised is not called afterwards.
#include <functional>
#include <memory>
#include <vector>

namespace rt::ads {

template <class Args>
class AdEvent {
public:
    using Handler = std::function<void(const Args&)>;

    // Adds a handler for `owner`; subscribing twice calls it twice.
    void add(const void* owner, Handler h) { handlers_.push_back({owner, std::make_shared<Handler>(std::move(h))}); }
    // Removes every handler `owner` subscribed.
    void remove(const void* owner) {
        std::erase_if(handlers_, [owner](const Entry& e) { return e.owner == owner; });
    }
    size_t count() const { return handlers_.size(); }
    // Calls every handler with `args`.
    void raise(const Args& args) const {
        auto snapshot = handlers_;
        for (auto& e : snapshot) {
            bool still = false;
            for (auto& live : handlers_) still = still || live.fn == e.fn;
            if (still) (*e.fn)(args);
        }
    }

private:
    struct Entry {
        const void* owner;
        std::shared_ptr<Handler> fn;
    };
    std::vector<Entry> handlers_;
};

}  // namespace rt::ads
