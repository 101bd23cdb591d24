#pragma once
// Services of the operating system that the game asks for by name.
#include <filesystem>
#include <string>

namespace rt {

class Platform {
public:
    virtual ~Platform() = default;
    // Asks the app to close after the current frame.
    virtual void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Opens a link in the system's browser; false when there is none.
    virtual bool openUrl(const std::string& /*url*/) { return false; }
    // The app's version text, e.g. "0.1.0".
    virtual std::string versionText() const;
    virtual std::filesystem::path temporaryFolder() const { return std::filesystem::temp_directory_path(); }
    virtual std::filesystem::path persistentFolder() const { return temporaryFolder(); }
    // Why settings written to persistentFolder() will not outlast this run
    // (the user's data folder cannot be made, say); empty when they will.
    virtual std::string settingsProblem() const { return {}; }
    // Where the game's content (pictures, sounds) is read from.
    virtual std::filesystem::path readOnlyFolder() const;
    // A variable of the process environment; empty when unset (or where there is no environment).
    virtual std::string environment(const std::string& /*name*/) const { return {}; }
    // The scheme and host (with its port, if named) of the server the game itself was loaded from, as a
    // web page is; empty for an installed program. Settings that name no server default to that one.
    virtual std::string origin() const { return {}; }

private:
    bool quitRequested_ = false;
};

}  // namespace rt
