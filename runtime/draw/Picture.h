#pragma once
// A picture of the game's content, named by its path below content/pictures
// without the extension ("pieces/blue"). Back ends decide how to rasterise it.
#include <string>

namespace rt {

struct Picture {
    std::string id;
    bool valid() const { return !id.empty(); }
    friend bool operator==(const Picture&, const Picture&) = default;
};

}  // namespace rt
