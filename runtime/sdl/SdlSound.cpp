/*
 * Plays sound files through SDL_mixer, with a limiter run over the finished mix. A caller's
 * channel number is a mixer group here, so several sounds can overlap on it, while mainVoice_
 * remembers the mixer channel that play() last took for it. Files are loaded on first use and kept
 * until destruction. Without an audio device the playing methods do nothing.
 */
#include "SdlSound.h"

#include <algorithm>

namespace rt::sdl {

namespace {
constexpr int kMixerChannels = 32;
}

SdlSound::SdlSound(std::filesystem::path soundFolder, Log& log) : folder_(std::move(soundFolder)), log_(log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.warning(std::string("sound: no audio device (") + SDL_GetError() + "); playing silently");
        return;
    }
    // Set before the device is opened, so the destructor still quits the subsystem when opening
    // fails.
    subsystem_ = true;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log_.warning(std::string("sound: no audio device (") + SDL_GetError() + "); playing silently");
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kMixerChannels);
    int rate = 44100, channels = 2;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    limiter_ = Limiter(rate);
    outChannels_ = channels;
    // SDL_mixer calls this on its audio thread, with the whole mix of a buffer.
    Mix_SetPostMix(
        [](void* self, Uint8* stream, int bytes) {
            auto* sound = static_cast<SdlSound*>(self);
            // Bytes become frames: 4096 bytes of stereo are 2048 samples, or 1024 frames.
            sound->limiter_.process(reinterpret_cast<int16_t*>(stream), bytes / int(sizeof(int16_t)) / sound->outChannels_,
                                    sound->outChannels_);
        },
        this);
    open_ = true;
}

SdlSound::~SdlSound() {
    if (open_) {
        // The callback uses this object, so it is removed first; sounds are halted before their
        // chunks are freed.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& [_, c] : chunks_) Mix_FreeChunk(c);
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlSound::chunk(const std::string& id) {
    auto it = chunks_.find(id);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    for (const char* ext : {".ogg", ".wav"}) {
        auto path = folder_ / (id + ext);
        if (std::filesystem::exists(path)) {
            c = Mix_LoadWAV(path.string().c_str());
            break;
        }
    }
    if (!c) log_.warning("sound: cannot load '" + id + "'");
    chunks_[id] = c;  // remember failures too: warn once
    return c;
}

int SdlSound::start(int channel, Mix_Chunk* c, int loops, float volume) {
    int mixer = Mix_PlayChannel(-1, c, loops);
    if (mixer < 0) return -1;  // every channel busy: drop this one
    // A quarter of the level: the limiter after the mix gives it back.
    Mix_Volume(mixer, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME / Limiter::kHeadroom + 0.5f));
    // The group tag lets stop() halt one-shots too, though no voice number is kept for them.
    Mix_GroupChannel(mixer, channel);
    return mixer;
}

void SdlSound::playOneShot(int channel, const Clip& clip, float volume) {
    if (!open_) return;
    // Not entered in mainVoice_, so a one-shot neither replaces the main sound nor counts in
    // isPlaying().
    if (Mix_Chunk* c = chunk(clip.id)) start(channel, c, 0, volume);
}

void SdlSound::play(int channel, const Clip& clip, bool loop, float volume) {
    if (!open_) return;
    auto it = mainVoice_.find(channel);
    // Halts only the previous main sound; one-shots on the same channel play on. A stored -1 means
    // no mixer channel was free, and Mix_HaltChannel(-1) would silence everything.
    if (it != mainVoice_.end() && it->second >= 0) Mix_HaltChannel(it->second);
    if (Mix_Chunk* c = chunk(clip.id)) mainVoice_[channel] = start(channel, c, loop ? -1 : 0, volume);
}

void SdlSound::stop(int channel) {
    if (!open_) return;
    Mix_HaltGroup(channel);
    // Freed mixer channels leave the group so a later sound can take them.
    for (int i = 0; i < kMixerChannels; ++i)
        if (!Mix_Playing(i)) Mix_GroupChannel(i, -1);
    mainVoice_.erase(channel);
}

bool SdlSound::isPlaying(int channel) const {
    auto it = mainVoice_.find(channel);
    return open_ && it != mainVoice_.end() && it->second >= 0 && Mix_Playing(it->second);
}

}  // namespace rt::sdl
