#pragma once
// The devices that have registered since the server started. Kept in memory
// only and bounded, so that a client inventing ids cannot grow it without end.
#include <cstddef>
#include <string>
#include <unordered_set>

namespace ludo::server {

class Registrations {
public:
    enum class Outcome { Added, Known, Anonymous, Full };

    explicit Registrations(std::size_t capacity) : capacity_(capacity) {}

    // True for an id the game sends: 32 lowercase hex digits, or its stand-in for "no id".
    static bool wellFormed(const std::string& id);
    // Remembers a well-formed id; the stand-in identifies no one and is not kept.
    Outcome add(const std::string& id);
    // Whether `id` has registered.
    bool contains(const std::string& id) const { return ids_.count(id) != 0; }
    // How many ids are kept.
    std::size_t size() const { return ids_.size(); }

private:
    std::size_t capacity_;
    std::unordered_set<std::string> ids_;
};

}  // namespace ludo::server
