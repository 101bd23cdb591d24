#pragma once
// Sound through SDL_mixer. Each runtime channel is a mixer group: its main
// voice and its one-shots take free mixer channels tagged with the group, so
// one-shots overlap and a stop silences the lot. The mix goes through a
// limiter, so voices that pile up never clip. Without an audio device the
// output stays silent and says so once.
#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <map>
#include <string>

#include "Limiter.h"
#include "audio/SoundOutput.h"
#include "core/Log.h"

namespace rt::sdl {

class SdlSound : public SoundOutput {
public:
    SdlSound(std::filesystem::path soundFolder, Log& log);
    ~SdlSound() override;
    bool available() const { return open_; }

    void playOneShot(int channel, const Clip& clip, float volume) override;
    void play(int channel, const Clip& clip, bool loop, float volume) override;
    void stop(int channel) override;
    bool isPlaying(int channel) const override;

private:
    Mix_Chunk* chunk(const std::string& id);
    int start(int channel, Mix_Chunk* c, int loops, float volume);

    std::filesystem::path folder_;
    Log& log_;
    bool open_ = false;
    bool subsystem_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<int, int> mainVoice_;  // runtime channel -> mixer channel
    Limiter limiter_;               // touched only by the audio thread once the device runs
    int outChannels_ = 2;
};

}  // namespace rt::sdl
