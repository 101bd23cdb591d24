#pragma once
// A local player's name as the game keeps it, whether typed into a name field,
// read from the saved settings or given on the command line: no blanks at
// either end, no control characters, at most kMaxLength characters, and the
// default "Player K" in place of an empty one.
#include <cstddef>
#include <string>
#include <string_view>

class PlayerName {
public:
    // The most characters (not bytes) a name may have: what a name field takes.
    static constexpr size_t kMaxLength = 14;
    // "Player K", local player K's name until one is given.
    static std::string defaultFor(int k);
    // The name to keep for local player K (1 to 4) out of `text`.
    static std::string cleaned(std::string_view text, int k);
};
