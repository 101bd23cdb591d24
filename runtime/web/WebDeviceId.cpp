#include "WebDeviceId.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "Net.h"
#include "store/WholeFile.h"

namespace rt::web {

namespace {

bool wellFormed(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string WebDeviceId::deviceUniqueIdentifier() {
    if (!id_.empty()) return id_;
    {
        std::ifstream in(file_, std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
        if (wellFormed(kept)) return id_ = kept;
    }
    // None yet, or one damaged: a new one (a damaged id identifies no one anyway).
    uint8_t bits[16];
    if (!ludo_web_random(bits, sizeof bits)) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string made;
    for (uint8_t b : bits) {
        made += kHex[b >> 4];
        made += kHex[b & 15];
    }
    // Not kept (no storage, or a write that failed): the id still holds for this page's life.
    if (writeWholeFile(file_, made + "\n") && persist_) persist_();
    return id_ = made;
}

}  // namespace rt::web
