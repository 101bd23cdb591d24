#include "session/PlayerName.h"

#include "core/Utf8.h"

namespace {

// The length in bytes of the blank (a space of any width, or an invisible
// one) that starts `s`, or 0.
size_t blankAt(std::string_view s) {
    const auto b = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    if (s.empty()) return 0;
    const unsigned c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;                     // U+0085, U+00A0
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;                      // U+1680
    if (c == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8B || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF)) return 3;  // U+2000-200B, 2028, 2029, 202F
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;                      // U+205F
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;                      // U+3000
    if (c == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 3;                      // U+FEFF
    return 0;
}

// The same for the blank that ends `s`.
size_t blankBefore(std::string_view s) {
    const size_t start = rt::utf8::previous(s, s.size());
    return blankAt(s.substr(start)) == s.size() - start ? s.size() - start : 0;
}

std::string_view trimmed(std::string_view s) {
    for (size_t n; !s.empty() && (n = blankAt(s)) > 0;) s.remove_prefix(n);
    for (size_t n; !s.empty() && (n = blankBefore(s)) > 0;) s.remove_suffix(n);
    return s;
}

}  // namespace

std::string PlayerName::defaultFor(int k) { return "Player " + std::to_string(k); }

std::string PlayerName::cleaned(std::string_view text, int k) {
    std::string kept;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) kept.push_back(c);
        else if (c == '\t') kept.push_back(' ');  // a tab inside a name reads as a space
    std::string_view name = trimmed(kept);
    name = trimmed(name.substr(0, rt::utf8::prefix(name, kMaxLength)));  // a cut may end on a blank
    return name.empty() ? defaultFor(k) : std::string(name);
}
