#pragma once
// The last stage of the sound: the mixer adds the voices at a quarter of
// their level, so that four full-scale voices still fit in 16 bits; this
// stage brings the level back up and, where voices pile up, turns the gain
// down at once and lets it recover over a few milliseconds. Nothing the game
// plays can clip.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rt::sdl {

class Limiter {
public:
    static constexpr float kHeadroom = 4.0f;   // the mixer's voices are this much quieter
    static constexpr float kCeiling = 0.94f;   // of full scale
    // `recoverySeconds`: how fast the gain returns to 1 after a peak.
    explicit Limiter(int rate = 44100, float recoverySeconds = 0.05f)
        : recovery_(1.0f - std::exp(-1.0f / (float(rate) * recoverySeconds))) {}

    // Processes interleaved frames of `channels` samples in place.
    void process(int16_t* samples, int frames, int channels) {
        for (int f = 0; f < frames; ++f) {
            int16_t* frame = samples + f * channels;
            float peak = 0;
            for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c] * kHeadroom / 32768.0f));
            const float wanted = peak > kCeiling ? kCeiling / peak : 1.0f;
            gain_ = wanted < gain_ ? wanted : gain_ + (wanted - gain_) * recovery_;
            for (int c = 0; c < channels; ++c) {
                float v = frame[c] * kHeadroom * gain_;
                frame[c] = int16_t(std::clamp(v, -32768.0f, 32767.0f));
            }
        }
    }
    float gain() const { return gain_; }

private:
    float recovery_;
    float gain_ = 1.0f;
};

}  // namespace rt::sdl
