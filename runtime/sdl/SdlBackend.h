#pragma once
// The SDL2 back end: a real window (or an offscreen one for screenshots),
// drawing, sound through SDL_mixer, settings in the user's data folder.
#include <filesystem>
#include <memory>
#include <string>

#include "core/Math.h"
#include "platform/Backend.h"

namespace rt::sdl {

struct BackendOptions {
    bool offscreen = false;         // no display: offscreen video, dummy audio, software drawing
    bool softwareRenderer = false;  // skip the accelerated renderer
    int width = 0, height = 0;      // window (or picture) size; 0 picks one that fits the display
    bool overlay = false;           // start with the performance overlay (F3) shown
    // The part of the reference frame to fit to the window (reference units);
    // empty fits the whole frame. A picture of one corner of a screen, say.
    Rect view;
    std::string title = "Ludo";
    std::string organisation = "ludo-studio";
    std::string app = "ludo";
    // Where settings live: empty for the user's data folder; offscreen runs
    // (screenshots, tests) keep them in memory unless a folder is given.
    std::filesystem::path settingsFolder;
};

class SdlBackend : public Backend {
public:
    // Renders the runtime's current frame and writes it as a PNG.
    virtual bool screenshot(Runtime& rt, const std::string& pngPath) = 0;
    // Writes, as JSON, every text of the current frame as drawn (its words, its
    // font size in pixels, where its line and its glyphs went and the box it
    // was given in the picture, its colour, whether it was cut to fit), every picture and filled
    // shape drawn (where its visible pixels went), each with the object that
    // drew it and its place in the drawing order, every button shown and every
    // banner ad, with whether a banner stands over each text and button.
    virtual bool writeTexts(Runtime& rt, const std::string& jsonPath) = 0;
    // Renders the current frame into RGB bytes (width * height * 3), for sharing.
    virtual bool capture(Runtime& rt, std::string& rgb, int& width, int& height) = 0;
    // What the window shows now, read back without drawing (RGB bytes, as capture()).
    virtual bool readShown(std::string& rgb, int& width, int& height) = 0;
    // How many presented frames repainted only what changed.
    virtual long partialFrames() const = 0;
    virtual FrameStats* frameStats() = 0;
    virtual std::string rendererName() const = 0;
    // Where the back end reports (no audio device, a broken picture); standard error unless captured.
    virtual Log& log() = 0;
};

// Opens the window and the audio device; null (with the reason logged) when video fails.
std::unique_ptr<SdlBackend> createBackend(const BackendOptions& options);

}  // namespace rt::sdl
