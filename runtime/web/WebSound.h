#pragma once
// Sound through the page's Web Audio (audio.js): numbered channels, each a
// main voice and overlapping one-shots, mixed through a limiter. The browser
// starts sound only after the player's first tap or key: a looping main
// voice asked for before that (the music) waits and starts then, and
// everything else asked for while the page cannot sound is dropped, as a
// click heard seconds late would be wrong. A hidden page is silent.
#include <filesystem>
#include <map>
#include <string>

#include "audio/SoundOutput.h"
#include "core/Log.h"

namespace rt::web {

class WebSound : public SoundOutput {
public:
    // Clips are `soundFolder`/ID.ogg in the page's file system, decoded on first use.
    WebSound(std::filesystem::path soundFolder, Log& log);

    // Plays `clip` once over the channel's other voices; dropped while the page cannot sound.
    void playOneShot(int channel, const Clip& clip, float volume) override;
    // Replaces the channel's main voice with `clip` from its start (a looping one waits for the first tap).
    void play(int channel, const Clip& clip, bool loop, float volume) override;
    // Silences the channel's main voice and its one-shots, and forgets any that wait.
    void stop(int channel) override;
    // True while the main voice loops, waits to start, or has not yet reached its end.
    bool isPlaying(int channel) const override;

private:
    // The clip's file, or empty (reported once) when the content has none.
    const std::string& file(const std::string& id);

    std::filesystem::path folder_;
    Log& log_;
    std::map<std::string, std::string> files_;
};

}  // namespace rt::web
