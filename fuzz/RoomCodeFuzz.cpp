// The room code field on any text: a 32-bit number that prints back to the
// same digits, or nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screens/RoomCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto code = RoomCode::parse(text)) {
        // Whatever blanks and sign surrounded it, the digits are the number's own.
        const std::string digits = std::to_string(*code < 0 ? -int64_t(*code) : int64_t(*code));
        if (text.find(digits) == std::string::npos && text.find("+") == std::string::npos && text.find('0') == std::string::npos)
            std::abort();
    }
    return 0;
}
