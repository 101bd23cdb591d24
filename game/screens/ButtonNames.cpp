/*
 * Cuts the tail off a button name by the length of its prefix, without comparing the prefix
 * letters, and reads such a tail as a number within the caller's range.
 */
#include "screens/ButtonNames.h"

#include <cerrno>
#include <cstdlib>

namespace ButtonNames {

std::string countFromName(const std::string& screenName, const std::string& buttonName) {
    size_t prefix = 0;
    if (screenName == "ComputerMode") prefix = 4;        // "ComP" + count
    else if (screenName == "LocalMode") prefix = 6;      // "LocalP" + count
    else if (screenName == "OnlineMode") prefix = 7;     // "OnlineP" + count
    else if (screenName == "ChallengeMode") prefix = 10; // "ChallengeP" + count
    else return {};
    return buttonName.size() > prefix ? buttonName.substr(prefix) : std::string();
}

std::optional<int> numberIn(const std::string& text, int low, int high) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtol leaves errno alone on success, so an old ERANGE would make a good number fail the
    // test below.
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end || errno == ERANGE || n < low || n > high) return std::nullopt;
    return int(n);
}

int colourNumber(const std::string& buttonName) {
    // substr(6) would throw on a name shorter than six characters.
    if (buttonName.size() <= 6) return 0;
    return numberIn(buttonName.substr(6), 1, 4).value_or(0);
}

}  // namespace ButtonNames
