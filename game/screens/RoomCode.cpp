#include "screens/RoomCode.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace RoomCode {

std::optional<int32_t> parse(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return std::nullopt;  // a NUL inside the text ends it here too: what follows must be nothing
    if (end != s + text.size()) return std::nullopt;
    return int32_t(v);
}

}  // namespace RoomCode
