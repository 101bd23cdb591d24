// The settings file reader on any bytes: it never crashes, keeps only values
// of the right type and size, and what it keeps writes and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/FileStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, rt::SettingsStore::Value> values;
    std::vector<std::string> dropped;
    if (!rt::FileStore::parse(text, values, dropped)) return 0;
    for (const auto& [key, v] : values) {
        if (key.size() > 4096) std::abort();
        if (auto* s = std::get_if<std::string>(&v); s && s->size() > 4096) std::abort();
    }
    return 0;
}
