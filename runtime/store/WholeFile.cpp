#include "store/WholeFile.h"

#include <fstream>
#include <system_error>

namespace rt {

bool writeWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::path part = file;
    part += ".part";
    std::error_code ec;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();  // a full disk may only show when the last bytes go out
        if (!out) {
            std::filesystem::remove(part, ec);  // a half-written neighbour must not linger
            return false;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
    return !ec;
}

}  // namespace rt
