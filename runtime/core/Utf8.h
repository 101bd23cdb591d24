#pragma once
// Whole characters of UTF-8 text: counting, cutting and stepping back never
// split one. A stray continuation byte counts with the character before it.
#include <cstddef>
#include <string_view>

namespace rt::utf8 {

// True for a byte that continues a character rather than starting one.
inline bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How many characters `s` holds.
inline size_t length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) n += (i == 0 || !continues(s[i])) ? 1 : 0;
    return n;
}

// How many bytes the first `n` characters of `s` take (all of them when it holds fewer).
inline size_t prefix(std::string_view s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && continues(s[i])) continue;
        if (chars == n) return i;
        ++chars;
    }
    return s.size();
}

// Where the character that ends at byte `end` starts (0 when `end` is 0).
inline size_t previous(std::string_view s, size_t end) {
    if (end == 0) return 0;
    size_t i = end - 1;
    while (i > 0 && continues(s[i])) --i;
    return i;
}

}  // namespace rt::utf8
