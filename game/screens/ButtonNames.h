#pragma once
// What the router reads out of button names: the counts after "ComP",
// "LocalP", "OnlineP" and "ChallengeP", and the number after "pColor".
#include <optional>
#include <string>

namespace ButtonNames {

// The text after the prefix of `screenName`'s count buttons; empty for other screens or shorter names.
std::string countFromName(const std::string& screenName, const std::string& buttonName);
// A whole decimal number in [low, high] and nothing else; none otherwise.
std::optional<int> numberIn(const std::string& text, int low, int high);
// The colour number of a "pColorN" button (1..4); 0 when the name carries none.
int colourNumber(const std::string& buttonName);

}  // namespace ButtonNames
