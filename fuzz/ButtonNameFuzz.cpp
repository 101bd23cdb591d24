// The parameters the router cuts out of button names, for every screen whose
// buttons carry one: any name gives a count in range or none, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screens/ButtonNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    for (const char* screen : {"ComputerMode", "LocalMode", "OnlineMode", "ChallengeMode", "LudoScreen"}) {
        const std::string count = ButtonNames::countFromName(screen, name);
        if (auto n = ButtonNames::numberIn(count, 1, 4); n && (*n < 1 || *n > 4)) std::abort();
    }
    const int colour = ButtonNames::colourNumber(name);
    if (colour < 0 || colour > 4) std::abort();
    return 0;
}
