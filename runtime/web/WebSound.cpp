/*
 * Resolves each clip id to a file once, then passes the channel, file and volume on to the page's
 * functions, which do the playing. No channel state is held here, so isPlaying() has to ask the
 * page; the table of looked-up files, shared by both play calls, is the only thing that grows.
 */
#include "WebSound.h"

#include <algorithm>
#include <system_error>

// The page's sound functions (audio.js).
extern "C" {
void ludo_web_sound_init();
void ludo_web_sound_play(int channel, const char* file, int main, int loop, float volume);
void ludo_web_sound_stop(int channel);
int ludo_web_sound_playing(int channel);
}

namespace rt::web {

WebSound::WebSound(std::filesystem::path soundFolder, Log& log) : folder_(std::move(soundFolder)), log_(log) {
    ludo_web_sound_init();
}

const std::string& WebSound::file(const std::string& id) {
    auto it = files_.find(id);
    if (it != files_.end()) return it->second;
    std::error_code ec;
    auto path = folder_ / (id + ".ogg");
    std::string found = std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
    if (found.empty()) log_.warning("sound: cannot load '" + id + "'");
    // The reference handed back stays valid as more clips are added, since a std::map never moves
    // its entries.
    return files_[id] = std::move(found);  // failures too: warn once
}

void WebSound::playOneShot(int channel, const Clip& clip, float volume) {
    const std::string& f = file(clip.id);
    // Nothing to replace here, so a missing clip is simply skipped, unlike in play().
    if (!f.empty()) ludo_web_sound_play(channel, f.c_str(), 0, 0, std::clamp(volume, 0.0f, 1.0f));
}

void WebSound::play(int channel, const Clip& clip, bool loop, float volume) {
    // A missing clip (an empty file) still ends the main voice it replaces.
    ludo_web_sound_play(channel, file(clip.id).c_str(), 1, loop ? 1 : 0, std::clamp(volume, 0.0f, 1.0f));
}

void WebSound::stop(int channel) { ludo_web_sound_stop(channel); }

bool WebSound::isPlaying(int channel) const { return ludo_web_sound_playing(channel) != 0; }

}  // namespace rt::web
