#pragma once
// SHA-256 of our own: the rules build alone and in the browser, where no
// system library answers for it. Fed in pieces or all at once.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rules {

class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256& update(std::string_view bytes);
    // The digest of everything fed so far; the hash then starts over.
    Digest finish();

    static Digest of(std::string_view bytes) { return Sha256().update(bytes).finish(); }

private:
    void block(const uint8_t* p);

    std::array<uint32_t, 8> h_ = kInit;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // bytes fed

    static constexpr std::array<uint32_t, 8> kInit = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
};

}  // namespace rules
