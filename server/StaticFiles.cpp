#include "StaticFiles.h"

#include <algorithm>
#include <system_error>

namespace ludo::server {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path with its %XX escapes decoded; none for a broken escape or a NUL,
// which no file name of ours holds.
std::optional<std::string> decode(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%') {
            if (i + 2 >= path.size()) return std::nullopt;
            int hi = hexValue(path[i + 1]), lo = hexValue(path[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

bool inside(const std::filesystem::path& root, const std::filesystem::path& p) {
    auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end();
}

}  // namespace

StaticFiles::StaticFiles(const std::filesystem::path& root) : root_(std::filesystem::canonical(root)) {}

std::optional<std::filesystem::path> StaticFiles::resolve(std::string_view target) const {
    std::string_view path = target.substr(0, target.find_first_of("?#"));
    if (path.empty() || path[0] != '/') return std::nullopt;
    auto decoded = decode(path);
    if (!decoded) return std::nullopt;
    std::string rel = decoded->substr(1);
    // "//etc/passwd" would be an absolute path once the first slash is gone;
    // a backslash is no separator here but is one to some clients.
    if (!rel.empty() && rel[0] == '/') return std::nullopt;
    if (rel.find('\\') != std::string::npos) return std::nullopt;
    if (rel.empty() || rel.back() == '/') rel += "index.html";
    std::filesystem::path relative(rel);
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;
    // The lexical checks above miss symbolic links: the resolved path decides.
    std::error_code ec;
    std::filesystem::path file = std::filesystem::weakly_canonical(root_ / relative, ec);
    if (ec || !inside(root_, file)) return std::nullopt;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::string StaticFiles::contentType(const std::filesystem::path& file) {
    static constexpr std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".woff2", "font/woff2"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
    };
    const std::string ext = file.extension().string();
    for (auto [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

bool StaticFiles::revalidate(const std::filesystem::path& file) {
    const auto name = file.filename();
    return name == "index.html" || name == "sw.js";
}

}  // namespace ludo::server
