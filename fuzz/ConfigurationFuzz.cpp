// The web server's configuration answer on any bytes, and the version check
// the title makes with what it offers: no crash, and no claim of a new
// version that is not a plain dotted number.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "services/web/JSONLoader.h"
#include "services/web/Versions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<std::string> version;
    if (JSONLoader::readConfiguration(text, version) && version) {
        const bool newer = Versions::isNewer(*version, "0.1.0");
        for (char c : *version)
            if (newer && !(c == '.' || (c >= '0' && c <= '9'))) std::abort();
    }
    // The raw bytes as a version too: the comparison takes any text.
    (void)Versions::isNewer(text, "1.2.3");
    (void)Versions::isNewer("1.2.3", text);
    return 0;
}
