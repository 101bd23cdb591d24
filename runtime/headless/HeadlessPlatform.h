#pragma once
// The platform of runs without a window: the base folders, the content found
// from where the program is, and the process environment for settings.
#include <cstdlib>
#include <filesystem>

#include "platform/ContentFolder.h"
#include "platform/Platform.h"

namespace rt {

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform() {
        std::error_code ec;
#ifdef __linux__
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
        content_ = findContentFolder(ec ? std::filesystem::path() : program.parent_path());
#else
        content_ = findContentFolder({});
#endif
    }
    std::filesystem::path readOnlyFolder() const override { return content_; }
    std::string environment(const std::string& name) const override {
        const char* v = std::getenv(name.c_str());
        return v ? v : "";
    }

private:
    std::filesystem::path content_;
};

}  // namespace rt
