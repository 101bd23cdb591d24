#pragma once
// Dotted version numbers ("1.10.2"), compared part by part.
#include <string>

namespace Versions {

// True when `offered` is a later version than `own`; false when either is not
// a plain dotted number (so an unreadable version never claims to be new).
bool isNewer(const std::string& offered, const std::string& own);

}  // namespace Versions
