/*
 * Runs the game's window: open chooses the settings stores, the window's place and a renderer,
 * pollEvents turns SDL's events into taps, keys and text for the runtime, and present draws the
 * runtime's DrawList through the painter. On the software renderer present compares the new list
 * with shown_, the one drawn last, and repaints just the areas that differ, on top of base_, a
 * picture of the commands that stay the same. When a capture, a resize or a switch to full screen
 * disturbs the window's pixels, shownValid_ is cleared and the next frame is painted whole.
 * Nothing else may be called until open has succeeded, which createBackend sees to.
 */
#include "SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "SdlPainter.h"
#include "SdlPlatform.h"
#include "SdlShare.h"
#include "WindowFit.h"
#include "WindowPlace.h"
#include "ads/AdNetwork.h"
#include "draw/DrawList.h"
#include "platform/ContentFolder.h"
#include "SdlSound.h"
#include "scene/Button.h"
#include "store/FileStore.h"

namespace rt::sdl {

namespace {

constexpr float kRefW = kReferenceSize.x, kRefH = kReferenceSize.y;
constexpr SDL_Color kBars{8, 10, 22, 255};  // under everything drawn, where no backdrop reaches

class Backend final : public SdlBackend {
public:
    explicit Backend(const BackendOptions& o) : options_(o), overlay_(o.overlay) {}
    ~Backend() override {
        if (window_ && store_ && !options_.offscreen) {
            const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            // The size and position written are those of the ordinary window, even when the game
            // closes in full screen; the flag beside them sends the next start back to full
            // screen.
            WindowPlace last{windowed_.w, windowed_.h, windowed_.x, windowed_.y, true, full};
            last.write(*store_);
            store_->flush();  // a save that fails says so itself, once
        }
        // The order matters from here on: textures belong to the renderer and the renderer draws
        // into the window, so each goes before what it depends on, and SDL itself is shut down
        // last.
        dropBase();
        painter_.reset();
        sound_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        IMG_Quit();
        SDL_Quit();
    }

    bool open() {
        if (options_.offscreen) {
            // Asked for no display and no sound: whatever drivers the environment names.
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        }
        // The software renderer draws straight into the window's memory: no GL in between.
        if (options_.softwareRenderer || options_.offscreen) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The hints above have to be set by now, since SDL chooses its video driver during this
        // call.
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            log_.error(std::string("cannot start video: ") + SDL_GetError());
            return false;
        }
        IMG_Init(IMG_INIT_PNG);
        platform_ = std::make_unique<SdlPlatform>(options_.organisation, options_.app);
        // Three homes for the settings: a folder named in the options wins, even offscreen;
        // otherwise an offscreen run keeps them in memory and leaves nothing behind; otherwise
        // they go to the platform's persistent folder. The resume state has a store of its own in
        // each case.
        if (!options_.settingsFolder.empty()) {
            store_ = std::make_unique<FileStore>(options_.settingsFolder / "settings.json", log_, SdlPlatform::syncFile);
            resumeStore_ = std::make_unique<FileStore>(options_.settingsFolder / "resume.json", log_, SdlPlatform::syncFile);
        } else if (options_.offscreen) {
            store_ = std::make_unique<MemoryStore>();
            resumeStore_ = std::make_unique<MemoryStore>();
        } else {
            const std::filesystem::path file = platform_->persistentFolder() / "settings.json";
            if (!platform_->settingsProblem().empty())
                log_.warning("settings: " + platform_->settingsProblem() + "; they go to " + file.string() +
                             " and will not be kept");
            store_ = std::make_unique<FileStore>(file, log_, SdlPlatform::syncFile);
            resumeStore_ = std::make_unique<FileStore>(platform_->persistentFolder() / "resume.json", log_, SdlPlatform::syncFile);
        }
        // A real window opens where the last one closed, unless the command line
        // sets its size, and always wholly on a display.
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options_.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
        WindowPlace place;
        WindowFit fit;
        if (options_.offscreen) {
            // A picture of the size asked, whatever the display.
            const bool sized = options_.width > 0 && options_.height > 0;
            // Both sizes must be given to count: a width of 800 with a height of 0 falls back to
            // the reference size.
            fit.window = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, sized ? options_.width : int(kRefW),
                          sized ? options_.height : int(kRefH)};
        } else {
            place = WindowPlace::read(*store_, *platform_, log_);
            fit = WindowFit::decide(place, options_.width, options_.height, usableAreas(), {});
        }
        windowed_ = {fit.window.x, fit.window.y, fit.window.w, fit.window.h};
        window_ = SDL_CreateWindow(options_.title.c_str(), fit.window.x, fit.window.y, fit.window.w, fit.window.h, flags);
        if (!window_) {
            log_.error(std::string("cannot open a window: ") + SDL_GetError());
            return false;
        }
        if (!options_.offscreen) {
            // Only a shown window knows its frame: fit again with it, so the title bar stays on the display.
            int top = 0, left = 0, bottom = 0, right = 0;
            if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && (top || left || bottom || right)) {
                WindowFit framed = WindowFit::decide(place, options_.width, options_.height, usableAreas(),
                                                     {top, left, bottom, right});
                // The first fit was made with no frame at all, so the window is moved and resized
                // only if counting the frame gives another answer. Either way the warnings and
                // minimum size below come from the later fit.
                if (!(framed.window == fit.window)) {
                    SDL_SetWindowSize(window_, framed.window.w, framed.window.h);
                    SDL_SetWindowPosition(window_, framed.window.x, framed.window.y);
                }
                fit = framed;
            }
            for (const std::string& warning : fit.warnings) log_.warning(warning);
            SDL_SetWindowMinimumSize(window_, fit.minWidth, fit.minHeight);
            // Read back rather than taken from the fit, as the window manager may have placed or
            // sized the window differently. toggleFullscreen relies on these numbers to restore
            // the window.
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            if (place.fullscreen) toggleFullscreen();
        }
        bool software = options_.softwareRenderer || options_.offscreen;
        if (!software && !mayHaveGpu()) {
            // Without a GPU, GL could only be drawn by the CPU; asking it which
            // would load a software rasteriser that stays in memory (tens of MB).
            log_.info("video: no GPU device found; drawing without GL");
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            software = true;
        }
        if (!software) {
            // A failure here is not an error: renderer_ stays null and the software renderer below
            // takes over, as it does when GL turns out to be drawn by the CPU.
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            vsync_ = renderer_ != nullptr;
            if (renderer_ && rasterisesInSoftware()) {
                // GL drawn by the CPU (llvmpipe in a virtual machine, say) costs
                // several cores to fill the window; SDL's own software renderer
                // draws the same picture straight into the window for far less.
                log_.info("video: GL here is a software rasteriser (" + glRenderer_ + "); drawing without it");
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
                vsync_ = false;
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            }
        }
        // Reached with no renderer in three cases: software was chosen from the start, the
        // accelerated one could not be made, or it was dropped just above. A failure now is final.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            log_.error(std::string("cannot draw: ") + SDL_GetError());
            return false;
        }
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            rendererName_ = info.name;
            software_ = info.flags & SDL_RENDERER_SOFTWARE;
            // Asking for vsync does not guarantee it, so the flag survives only if the renderer
            // reports it too.
            vsync_ = vsync_ && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        }
        log_.info(std::string("video: ") + SDL_GetCurrentVideoDriver() + ", renderer " + rendererName_ +
                          (vsync_ ? " with vsync" : ", frames capped by the loop"));
        log_.info("content: " + platform_->readOnlyFolder().string());
        sound_ = std::make_unique<SdlSound>(platform_->readOnlyFolder() / "sounds", log_);
        painter_ = std::make_unique<SdlPainter>(renderer_, pictureFolders(platform_->readOnlyFolder()), log_,
                                                platform_->temporaryFolder() / "rasters");
        if (!painter_->hasFont()) {
            // Without one, every text would be missing: the game cannot be played.
            if (!painter_->fontProblem().empty())
                log_.error("no usable font: " + painter_->fontProblem() +
                           "; reinstall it, or install another with: apt-get install fonts-noto-core");
            else
                log_.error("no usable font on this system (fontconfig offers no Noto Sans, DejaVu Sans or other sans-serif "
                           "face with Latin letters); install one with: apt-get install fonts-noto-core");
            return false;
        }
        // The callback holds this back end's pointer and draws a fresh picture through capture
        // when a share needs one, so it must not be called once the back end is gone.
        share_ = std::make_unique<SdlShare>(
            [this](Runtime& rt, RgbImage& out) {
                std::string rgb;
                if (!capture(rt, rgb, out.width, out.height)) return false;
                out.pixels.assign(rgb.begin(), rgb.end());
                return true;
            },
            !options_.offscreen);
        // SDL may begin with text input switched on; pollEvents turns it on again while a field
        // has the focus.
        SDL_StopTextInput();
        return true;
    }

    Services services() override {
        Services s{sound_.get(), store_.get(), platform_.get()};
        s.resumeStore = resumeStore_.get();
        s.share = share_.get();
        return s;
    }
    double now() override { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }
    bool closeRequested() const override { return closed_; }
    // Reading the request also clears it, so one expose or resize leads to one answer of true. It
    // starts out true, so the first call asks for a frame.
    bool wantsRedraw() override { return std::exchange(redraw_, false); }
    FrameStats* frameStats() override { return &stats_; }
    std::string rendererName() const override { return rendererName_; }
    Log& log() override { return log_; }

    void waitForEvents(double seconds) override {
        if (seconds <= 0) return;
        // Rounded up, because a wait of 0.0004 s would otherwise become 0 ms and the caller would
        // spin. With no event passed in, SDL leaves what arrives in the queue for pollEvents.
        SDL_WaitEventTimeout(nullptr, int(std::ceil(seconds * 1000)));
    }

    void pollEvents(Runtime& rt) override {
        bool wantText = rt.focusedField() != nullptr;
        // Compared with SDL's own state, so text input is switched just when the focus comes or
        // goes and not on every poll.
        if (wantText != SDL_IsTextInputActive()) wantText ? SDL_StartTextInput() : SDL_StopTextInput();
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(rt, e);
    }

    void present(Runtime& rt) override {
        DrawList next;
        next.setVisibleArea(visibleArea());
        rt.draw(next);
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        // The software renderer keeps the last picture in the window's memory:
        // where the drawing pass is the same as last time, it stays as it is.
        std::optional<std::vector<Rect>> changed;
        // An area can be left alone only if the window still holds the last picture at the same
        // size. The statistics line is painted outside the DrawList, where a comparison cannot see
        // it change, so frames are painted whole while it is on.
        if (software_ && !overlay_ && shownValid_ && pw == shownW_ && ph == shownH_) changed = shown_.changedAreas(next);
        // shown_ needs no update here: the new list draws the same picture, so the old one still
        // describes the window.
        if (changed && changed->empty()) return;  // nothing on screen moved
        // Has to come before any painting and before shown_ is replaced: it compares the new list
        // with the last one to find what stays, and both repaint and paint then build on the base
        // it leaves.
        if (software_) keepBase(next, pw, ph);
        if (changed) {
            std::vector<SDL_Rect> regions;
            for (const Rect& area : *changed) {
                SDL_Rect r = repaint(next, area);
                if (r.w > 0 && r.h > 0) regions.push_back(r);
            }
            ++partialFrames_;
            // The software renderer draws into the window's own memory: hand
            // the window just the parts that changed instead of all of it.
            SDL_RenderFlush(renderer_);
            // The flush comes first because SDL batches drawing commands, and without it the
            // window could be handed pixels not yet drawn. If the window refuses the partial
            // update, the whole picture is presented instead. When all regions fell outside the
            // window there is nothing to hand over.
            if (!regions.empty() && SDL_UpdateWindowSurfaceRects(window_, regions.data(), int(regions.size())) != 0)
                SDL_RenderPresent(renderer_);
        } else {
            paint(next);
            SDL_RenderPresent(renderer_);
        }
        painter_->endFrame();
        shown_ = std::move(next);
        // When the painter reports that something was approximated, the picture is not taken as a
        // basis for comparison: the next frame is painted whole even if its list is identical.
        shownValid_ = !painter_->takeApproximated();
        shownW_ = pw;
        shownH_ = ph;
    }

    bool capture(Runtime& rt, std::string& rgb, int& width, int& height) override {
        // Drawn but never presented, so taking a picture does not by itself change what the player
        // sees.
        render(rt);
        shownValid_ = false;  // the window's memory now holds this picture, not the last one shown
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        // Three bytes a pixel with no padding between rows, matching the pitch of width * 3 passed
        // below: 640 by 480 takes 921600 bytes.
        rgb.resize(size_t(width) * size_t(height) * 3);
        return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3) == 0;
    }

    bool readShown(std::string& rgb, int& width, int& height) override {
        // Unlike capture this draws nothing: it reads the pixels the renderer holds now, so
        // partial repaints can be compared with a whole picture.
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        rgb.resize(size_t(width) * size_t(height) * 3);
        return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3) == 0;
    }
    long partialFrames() const override { return partialFrames_; }

    bool screenshot(Runtime& rt, const std::string& path) override {
        std::string rgb;
        int w = 0, h = 0;
        if (!capture(rt, rgb, w, h)) {
            log_.error(std::string("cannot read the frame back: ") + SDL_GetError());
            return false;
        }
        // The surface borrows the bytes of rgb without copying them, so rgb must stay alive and
        // unchanged until the surface is freed.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), w, h, 24, w * 3, SDL_PIXELFORMAT_RGB24);
        bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
        if (!ok) log_.error("cannot write " + path + ": " + SDL_GetError());
        if (s) SDL_FreeSurface(s);
        return ok;
    }

    bool writeTexts(Runtime& rt, const std::string& path) override {
        // Drawn command by command, each credited to the object that drew it.
        DrawList list;
        list.setVisibleArea(visibleArea());
        // An object's entry is the length of the list just before it draws. If A is noted at 0 and
        // B at 3, commands 0 to 2 are A's and those from 3 on are B's.
        std::vector<std::pair<size_t, std::string>> sources;  // from which command on each object draws
        rt.draw(list, [&](const Object& o) {
            std::string at = o.name();
            // The topmost object is left out of the path: a button "Play" under "Menu" under the
            // root reads "Menu/Play", the same form the button names get further down.
            for (const Object* p = o.parent(); p && p->parent(); p = p->parent()) at = p->name() + "/" + at;
            sources.emplace_back(list.size(), std::move(at));
        });
        SdlPainter::Drawing drawing;
        // The painter keeps a pointer to this local from here until record(nullptr), so no return
        // may be put between the two.
        painter_->record(&drawing);
        float scale, ox, oy;
        layout(scale, ox, oy);
        SDL_SetRenderDrawColor(renderer_, kBars.r, kBars.g, kBars.b, kBars.a);
        SDL_RenderClear(renderer_);
        painter_->setTransform(scale, ox, oy, frame(scale, ox, oy), window());
        // Moves on to the last object noted at or before command i. An object that drew nothing
        // shares its number with the one after it, and the loop steps past it to the one that did
        // draw.
        for (size_t i = 0, next = 0; i < list.size(); ++i) {
            while (next < sources.size() && sources[next].first <= i) drawing.source = sources[next++].second;
            list.replay(*painter_, i, i + 1);
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        painter_->record(nullptr);
        const std::vector<SdlPainter::DrawnText>& texts = drawing.texts;
        // Two opposite conversions, needed because the painter records window pixels while objects
        // and hit tests use reference units. At scale 0.5 with ox 100, a reference x of 200 is
        // pixel 200, and (200 - 100) / 0.5 leads back to 200.
        auto toPixels = [&](const Rect& r) { return Rect{r.x * scale + ox, r.y * scale + oy, r.w * scale, r.h * scale}; };
        auto toReference = [&](const SDL_FRect& r) { return Rect{(r.x - ox) / scale, (r.y - oy) / scale, r.w / scale, r.h / scale}; };
        const std::vector<const Object*> banners = rt.ads().shownBanners();
        auto inBanner = [&](const Object* o) {
            // Climbs from the object to the top, so a part inside a banner counts as the banner. A
            // null object, as when nothing was hit, ends the loop at once and counts as outside.
            for (; o; o = o->parent())
                for (const Object* b : banners)
                    if (o == b) return true;
            return false;
        };
        // Under a banner: the banner is what a finger meets where the two overlap.
        auto underBanner = [&](const Rect& r) {
            for (const Object* b : banners) {
                // One tap in the middle of the overlap decides. A text from x 0 to 100 and a
                // banner from 60 to 160 share 60 to 100, so the tap lands at x 80; if an overlay
                // lies above the banner there, the text is not under it.
                Rect both = r.intersect(b->worldRect());
                if (both.w > 0 && both.h > 0 && inBanner(rt.hitTest({both.x + both.w / 2, both.y + both.h / 2}))) return true;
            }
            return false;
        };
        struct Control {
            std::string name;
            Rect box;
        };
        // Every button shown, but those a tap anywhere on the screen reaches (a background to tap).
        std::vector<Control> buttons;
        std::function<void(const Object&, const std::string&)> walk = [&](const Object& o, const std::string& at) {
            // Checking the object's own flag is enough, because the walk never goes below a hidden
            // object. Banners are skipped with everything in them, as they are listed separately.
            if (!o.activeSelf() || inBanner(&o)) return;
            const std::string name = at.empty() ? o.name() : at + "/" + o.name();
            const Rect r = o.worldRect();
            const Button* b = o.get<Button>();
            // A button is left out only when it is at least as large as the reference frame both
            // ways; one that is full width but lower than the frame stays in.
            if (b && b->enabled() && r.w > 0 && r.h > 0 && !(r.w >= kRefW && r.h >= kRefH)) buttons.push_back({name, r});
            for (size_t i = 0; i < o.childCount(); ++i) walk(o.childAt(i), name);
        };
        for (size_t i = 0; i < rt.root().childCount(); ++i) walk(rt.root().childAt(i), "");

        std::FILE* f = std::fopen(path.c_str(), "w");
        if (!f) {
            log_.error("cannot write " + path);
            return false;
        }
        auto quoted = [](const std::string& s) {
            std::string out;
            // Makes a string fit between JSON quotes: a"b becomes a\"b, and control bytes such as
            // line breaks are dropped. The test is on the unsigned value, so the bytes of UTF-8
            // letters, which are 0x80 and above, pass through unchanged.
            for (char ch : s) {
                if (ch == '"' || ch == '\\') out += '\\';
                if (static_cast<unsigned char>(ch) >= 0x20) out += ch;
            }
            return out;
        };
        auto box = [](const Rect& r) {
            char b[96];
            std::snprintf(b, sizeof b, "[%.1f, %.1f, %.1f, %.1f]", r.x, r.y, r.w, r.h);
            return std::string(b);
        };
        std::fprintf(f, "{\"texts\": [\n");
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto& t = texts[i];
            const Rect where{t.where.x, t.where.y, t.where.w, t.where.h};
            const Rect area{t.box.x, t.box.y, t.box.w, t.box.h};
            const Rect ink{t.ink.x, t.ink.y, t.ink.w, t.ink.h};
            // Boxes of texts are already in pixels and are written as they are; only the banner
            // test needs them converted back. JSON allows no comma after the last entry, hence the
            // choice at the end of each line.
            std::fprintf(f, "  {\"text\": \"%s\", \"pixels\": %.2f, \"bold\": %s, \"box\": %s, "
                         "\"colour\": [%d, %d, %d, %.3f], \"covered\": %s, \"underBanner\": %s, "
                         "\"ink\": %s, \"area\": %s, \"cut\": %s, \"object\": \"%s\", \"order\": %d}%s\n",
                         quoted(t.text).c_str(), t.pixels, t.bold ? "true" : "false", box(where).c_str(),
                         int(std::lround(t.color.r * 255)), int(std::lround(t.color.g * 255)), int(std::lround(t.color.b * 255)),
                         t.color.a, t.covered ? "true" : "false", underBanner(toReference(t.where)) ? "true" : "false",
                         box(ink).c_str(), box(area).c_str(), t.cut ? "true" : "false", quoted(t.source).c_str(), t.order,
                         i + 1 < texts.size() ? "," : "");
        }
        std::fprintf(f, "],\n\"shapes\": [\n");
        for (size_t i = 0; i < drawing.shapes.size(); ++i) {
            const auto& s = drawing.shapes[i];
            std::fprintf(f, "  {\"object\": \"%s\", \"picture\": \"%s\", \"box\": %s, \"alpha\": %.3f, \"order\": %d}%s\n",
                         quoted(s.source).c_str(), quoted(s.picture).c_str(), box(Rect{s.where.x, s.where.y, s.where.w, s.where.h}).c_str(),
                         s.alpha, s.order, i + 1 < drawing.shapes.size() ? "," : "");
        }
        std::fprintf(f, "],\n\"buttons\": [\n");
        // Button boxes come from the object tree in reference units, the other way round from the
        // texts: the banner test takes them directly, and the file gets them in pixels.
        for (size_t i = 0; i < buttons.size(); ++i)
            std::fprintf(f, "  {\"name\": \"%s\", \"box\": %s, \"underBanner\": %s}%s\n", quoted(buttons[i].name).c_str(),
                         box(toPixels(buttons[i].box)).c_str(), underBanner(buttons[i].box) ? "true" : "false",
                         i + 1 < buttons.size() ? "," : "");
        std::fprintf(f, "],\n\"banners\": [");
        for (size_t i = 0; i < banners.size(); ++i)
            std::fprintf(f, "%s%s", box(toPixels(banners[i]->worldRect())).c_str(), i + 1 < banners.size() ? ", " : "");
        std::fprintf(f, "]}\n");
        // Output is buffered, so a full disk may show only when the file is closed; that is why
        // success is decided here.
        if (std::fclose(f) == 0) return true;
        log_.error("cannot write " + path);
        return false;
    }

private:
    // False when this machine plainly has no GPU: on Linux every GPU driver
    // makes device nodes under /dev/dri (NVIDIA's own also /dev/nvidia0).
    static bool mayHaveGpu() {
#ifdef __linux__
        // Passing an error code keeps exists from throwing: a path that cannot be examined simply
        // counts as absent.
        std::error_code ec;
        return std::filesystem::exists("/dev/dri", ec) || std::filesystem::exists("/dev/nvidia0", ec);
#else
        return true;
#endif
    }

    // True when the renderer's GL implementation is a CPU rasteriser.
    bool rasterisesInSoftware() {
        SDL_RendererInfo info;
        // A test of the start of the name, so it matches SDL's "opengl" as well as "opengles2".
        // For other renderers the GL question below would have no meaning.
        if (SDL_GetRendererInfo(renderer_, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0) return false;
        using GetString = const unsigned char* (*)(unsigned int);
        // Looked up at run time, so the program needs no link to a GL library. It depends on the
        // renderer's GL context, so this must run after the renderer is made and before it is
        // destroyed.
        auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = glGetString ? glGetString(0x1F01 /* GL_RENDERER */) : nullptr;
        if (!name) return false;
        // Kept in a string of our own because GL owns the text, and open still logs it as it drops
        // this renderer.
        glRenderer_ = reinterpret_cast<const char*>(name);
        for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
            if (glRenderer_.find(cpu) != std::string::npos) return true;
        return false;
    }

    // Reference-resolution layout inside the window: the view (the whole
    // frame unless asked otherwise) as large as the window holds it, centred.
    void layout(float& scale, float& ox, float& oy) const {
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        const Rect v = options_.view.w > 0 && options_.view.h > 0 ? options_.view : Rect{0, 0, kRefW, kRefH};
        // The tighter direction sets the scale. A view of 1000 by 2000 at the origin in a window
        // of 800 by 1000 gives min(0.8, 0.5) = 0.5, so ox is (800 - 500) / 2 = 150 and oy is 0. If
        // the view began at x 100, ox would be 150 - 50 = 100, which puts the view's left edge at
        // pixel 150 again.
        scale = std::min(pw / v.w, ph / v.h);
        ox = (pw - v.w * scale) / 2 - v.x * scale;
        oy = (ph - v.h * scale) / 2 - v.y * scale;
    }

    // All the window shows, in reference units: the frame and the margins of another shape.
    Rect visibleArea() const {
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        float scale, ox, oy;
        layout(scale, ox, oy);
        // The window's corners taken back through the layout. With scale 0.5, ox 150 and a window
        // 800 pixels wide, this spans x from -300 to 1300: a frame 1000 wide with 300 units of
        // margin on each side.
        return {-ox / scale, -oy / scale, pw / scale, ph / scale};
    }

    void render(Runtime& rt) {
        DrawList list;
        list.setVisibleArea(visibleArea());
        rt.draw(list);
        // Captures go without the base, so they show what the list draws from its first command.
        paint(list, false);
    }

    // The reference frame's pixels.
    SDL_Rect frame(float scale, float ox, float oy) const {
        return {int(std::floor(ox)), int(std::floor(oy)), int(std::ceil(kRefW * scale)), int(std::ceil(kRefH * scale))};
    }
    SDL_Rect window() const {
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        return {0, 0, pw, ph};
    }

    // The whole picture; from the kept base when there is one.
    void paint(const DrawList& list, bool useBase = true) {
        float scale, ox, oy;
        layout(scale, ox, oy);
        size_t from = 0;
        if (useBase && base_) {
            // The base has the window's size and replaces each pixel, so no clearing is needed,
            // and the replay starts with the first command it does not hold.
            SDL_RenderCopy(renderer_, base_, nullptr, nullptr);
            from = baseCount_;
        } else {
            SDL_SetRenderDrawColor(renderer_, kBars.r, kBars.g, kBars.b, kBars.a);
            SDL_RenderClear(renderer_);
        }
        painter_->setTransform(scale, ox, oy, frame(scale, ox, oy), window());
        list.replay(*painter_, from);
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (overlay_) drawOverlay(scale);
    }

    // The commands that start the picture and stay the same from frame to
    // frame (the background, the board) are drawn once into a picture of the
    // window's size and copied from there, one pixel to one.
    void keepBase(const DrawList& next, int pw, int ph) {
        // The base stays good as long as the window keeps its size and the new list still begins
        // with all the commands drawn into it; what follows them may change freely.
        if (base_ && baseW_ == pw && baseH_ == ph && baseList_.commonPrefix(next) >= baseCount_) return;
        dropBase();
        // Only commands shared with the last frame are candidates, so a base takes at least two
        // frames to appear. After a resize or a disturbed picture nothing can be compared and the
        // count passed in is 0.
        size_t n = next.closedPrefix(shownValid_ && pw == shownW_ && ph == shownH_ ? shown_.commonPrefix(next) : 0);
        if (n < 3) return;  // too little that stays to be worth a picture
        base_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pw, ph);
        // No harm done: with base_ null and baseCount_ 0, paint and repaint draw the list from its
        // start.
        if (!base_) return;
        // Copying has to overwrite what lies underneath; blending would let the previous picture
        // show through wherever the base is not opaque.
        SDL_SetTextureBlendMode(base_, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(renderer_, base_);
        float scale, ox, oy;
        layout(scale, ox, oy);
        SDL_SetRenderDrawColor(renderer_, kBars.r, kBars.g, kBars.b, kBars.a);
        SDL_RenderClear(renderer_);
        painter_->setTransform(scale, ox, oy, frame(scale, ox, oy), window());
        next.replay(*painter_, 0, n);
        SDL_RenderSetClipRect(renderer_, nullptr);
        // Drawing must go back to the window before returning, or the rest of the frame would end
        // up in the base.
        SDL_SetRenderTarget(renderer_, nullptr);
        baseCount_ = n;
        baseW_ = pw;
        baseH_ = ph;
        // A copy, because present moves the list into shown_ at the end of the frame, while the
        // base has to be compared with the commands it was made from for as long as it lives.
        baseList_ = next;
    }

    void dropBase() {
        if (base_) SDL_DestroyTexture(base_);
        base_ = nullptr;
        baseCount_ = 0;
    }

    // Only the pixels of `area` (reference units), drawn as the whole picture would draw them there.
    SDL_Rect repaint(const DrawList& list, const Rect& changed) {
        float scale, ox, oy;
        layout(scale, ox, oy);
        const SDL_Rect full = window();
        // A picture copied one to one onto whole pixels can be cut anywhere;
        // anything scaled or between pixels is drawn whole, or it could land a
        // pixel apart from where a whole repaint puts it.
        auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
        // Three pixels expressed in reference units, 6 units at scale 0.5, so the margin is the
        // same on screen at any window size.
        const float pad = 3 / scale;
        const size_t from = base_ ? baseCount_ : 0;
        // The area grows to take in what cannot be cut. With scale 0.5 and ox 150, a left edge at
        // x 10 falls on pixel 155 and passes the test, while x 11 falls on 155.5 and does not.
        // Commands already in the base are left out by from.
        Rect area = list.closeOver(
            {changed.x - pad, changed.y - pad, changed.w + 2 * pad, changed.h + 2 * pad},
            [&](const Rect& b) { return whole(b.x * scale + ox) && whole(b.y * scale + oy) && whole(b.w * scale) && whole(b.h * scale); },
            from);
        // Rounded outwards with room to spare: an area from pixel 10.5 that is 20.2 wide gives a
        // left edge of 9 and a width of 24, reaching 33, where the area itself ends at 30.7.
        SDL_Rect region{int(std::floor(area.x * scale + ox)) - 1, int(std::floor(area.y * scale + oy)) - 1,
                        int(std::ceil(area.w * scale)) + 3, int(std::ceil(area.h * scale)) + 3};
        SDL_Rect clip;
        // An area wholly outside the window gives an empty rectangle, which present leaves out of
        // the regions it hands over.
        if (!SDL_IntersectRect(&full, &region, &clip)) return {0, 0, 0, 0};
        SDL_RenderSetClipRect(renderer_, &clip);
        if (base_) {
            SDL_RenderCopy(renderer_, base_, &clip, &clip);
        } else {
            // Filled as a rectangle because SDL_RenderClear ignores the clip and would wipe the
            // whole window. Blending is off so that the old pixels are replaced.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, kBars.r, kBars.g, kBars.b, kBars.a);
            SDL_RenderFillRect(renderer_, &clip);
        }
        // The painter is given the clip in place of the whole window, which keeps its drawing
        // inside the part being repainted.
        painter_->setTransform(scale, ox, oy, frame(scale, ox, oy), clip);
        list.replay(*painter_, from);
        SDL_RenderSetClipRect(renderer_, nullptr);
        return clip;
    }

    void drawOverlay(float scale) {
        char line[160];
        // Measured anew for each painted frame, in units of 1024 * 1024 bytes.
        double mb = double(SdlPlatform::residentBytes()) / (1024.0 * 1024.0);
        std::snprintf(line, sizeof line, "update %.2f ms  draw %.2f ms  %.0f fps  %.0f MB  %s", stats_.updateMs, stats_.drawMs,
                      stats_.fps, mb, rendererName_.c_str());
        painter_->drawOverlayText(line, 12, 10, std::max(12, int(30 * scale)));
    }

    Vec2 toReference(float wx, float wy) const {
        // Window points to renderer pixels (high-DPI), then to reference units.
        int ww = 1, wh = 1, pw = 1, ph = 1;
        // On a high-density display a window 800 points wide may have 1600 pixels: a click at
        // point 100 is pixel 200, and with scale 0.5 and ox 100 that is (200 - 100) / 0.5 = 200 in
        // reference units.
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        float px = wx * pw / float(ww), py = wy * ph / float(wh);
        float scale, ox, oy;
        layout(scale, ox, oy);
        return {(px - ox) / scale, (py - oy) / scale};
    }

    // Tab with Shift held is a key of its own (BackTab).
    static bool keyOf(SDL_Keycode k, Uint16 mod, Key& out) {
        switch (k) {
            case SDLK_TAB: out = (mod & KMOD_SHIFT) ? Key::BackTab : Key::Tab; return true;
            case SDLK_SPACE: out = Key::Space; return true;
            case SDLK_UP: out = Key::Up; return true;
            case SDLK_DOWN: out = Key::Down; return true;
            case SDLK_LEFT: out = Key::Left; return true;
            case SDLK_RIGHT: out = Key::Right; return true;
            case SDLK_1:
            case SDLK_KP_1: out = Key::Digit1; return true;
            case SDLK_2:
            case SDLK_KP_2: out = Key::Digit2; return true;
            case SDLK_3:
            case SDLK_KP_3: out = Key::Digit3; return true;
            case SDLK_4:
            case SDLK_KP_4: out = Key::Digit4; return true;
            case SDLK_p: out = Key::P; return true;
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: out = Key::Back; return true;
            case SDLK_HOME:
            case SDLK_AC_HOME: out = Key::Home; return true;
            case SDLK_MENU:
            case SDLK_APPLICATION: out = Key::Menu; return true;
            case SDLK_w: out = Key::W; return true;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: out = Key::Enter; return true;
            case SDLK_BACKSPACE: out = Key::Backspace; return true;
            case SDLK_F3: out = Key::F3; return true;
            case SDLK_F11: out = Key::F11; return true;
            // handle drops keys that give false here; letters typed into a field still arrive, as
            // SDL_TEXTINPUT events.
            default: return false;
        }
    }

    void handle(Runtime& rt, const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: closed_ = true; break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also reports touches as mouse clicks. Those are ignored here, since the
                // finger event below already queues the tap and it would count twice.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    rt.input().queueTap(toReference(float(e.button.x), float(e.button.y)));
                break;
            case SDL_FINGERDOWN: {
                // Finger positions run from 0 to 1 across the window, so they are scaled to window
                // points first: 0.25 in a window 800 wide is point 200.
                int ww = 1, wh = 1;
                SDL_GetWindowSize(window_, &ww, &wh);
                rt.input().queueTap(toReference(e.tfinger.x * ww, e.tfinger.y * wh));
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Key k;
                // Repeats of a held key are dropped, so the game gets one press and one release
                // however long it is held.
                if (e.key.repeat || !keyOf(e.key.keysym.sym, e.key.keysym.mod, k)) break;
                bool down = e.type == SDL_KEYDOWN;
                // Shift may be let go before Tab: the Tab that went down comes up.
                if (!down && (k == Key::Tab || k == Key::BackTab)) {
                    // Both are released because the release alone does not tell which one was
                    // pressed: Shift+Tab goes down as BackTab but would come up as Tab if Shift
                    // was let go first, leaving BackTab held.
                    rt.input().queueKey(Key::Tab, false);
                    rt.input().queueKey(Key::BackTab, false);
                    break;
                }
                if (k == Key::F11 && down) toggleFullscreen();
                if (k == Key::F3 && down) {
                    overlay_ = !overlay_;
                    // Needed for switching off as much as on: the line is not part of the
                    // DrawList, so an unchanged list would otherwise leave it standing on the
                    // screen.
                    shownValid_ = false;
                }
                rt.input().queueKey(k, down);
                break;
            }
            case SDL_TEXTINPUT: rt.input().queueText(e.text.text); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The window's memory may have been lost or replaced, so the frame loop is
                    // asked for a frame and that frame is painted whole.
                    redraw_ = true;
                    shownValid_ = false;
                }
                if ((e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
                    !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
                    // Only an ordinary window is remembered. The size of a full-screen, maximised
                    // or minimised one would otherwise replace the size to go back to.
                    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
                    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
                }
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) setPaused(rt, true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) setPaused(rt, false);
                break;
            case SDL_APP_WILLENTERBACKGROUND: setPaused(rt, true); break;
            case SDL_APP_DIDENTERFOREGROUND: setPaused(rt, false); break;
            default: break;
        }
    }

    void setPaused(Runtime& rt, bool paused) {
        // Several events can report one change, such as hidden after minimised; the game hears of
        // it once.
        if (paused == paused_) return;
        paused_ = paused;
        rt.sendAppPause(paused);
    }

    // Without a window manager nobody moves the window to the display's corner
    // or gives it back its size afterwards: do both here, so the screen's
    // frame is whole in and out of full screen.
    void toggleFullscreen() {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!full) {
            // Noted before the move to the display's corner below, or the corner would be
            // remembered as the window's place. The move's own event is handled once the window is
            // in full screen, and handle ignores it then.
            SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
            SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
            SDL_Rect display;
            // SDL answers -1 when it cannot tell the display; the first one is used then.
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0)
                SDL_SetWindowPosition(window_, display.x, display.y);
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowFullscreen(window_, 0);
            // Zero means no size was ever noted, and the window then keeps the one SDL gives it.
            if (windowed_.w > 0 && windowed_.h > 0) {
                SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
                SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            }
        }
        redraw_ = true;
        shownValid_ = false;
    }

    BackendOptions options_;
    Log log_;  // the back end's own lines (window, sound, pictures); it lives as long as its services
    SDL_Window* window_ = nullptr;
    SDL_Rect windowed_{0, 0, 0, 0};  // where the window is, or was before full screen

    // Each display's usable area (without task bars and docks), the primary first.
    static std::vector<WindowFit::Box> usableAreas() {
        std::vector<WindowFit::Box> areas;
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
            SDL_Rect b;
            // A display that cannot be queried is skipped, so a position in this list need not be
            // SDL's display index.
            if (SDL_GetDisplayUsableBounds(i, &b) == 0) areas.push_back({b.x, b.y, b.w, b.h});
        }
        return areas;
    }
    std::string glRenderer_;
    bool software_ = false;   // the renderer draws into the window's memory, which keeps the last picture
    DrawList shown_;          // what the window shows, as drawn
    // True while the window's pixels match shown_ at shownW_ by shownH_. Code that draws over them
    // or changes the window has to clear it, or the next frame may skip areas that need painting.
    bool shownValid_ = false;
    int shownW_ = 0, shownH_ = 0;
    long partialFrames_ = 0;
    SDL_Texture* base_ = nullptr;  // the picture's unchanging start, drawn once
    // How many commands at the start of the list base_ already holds, and so where drawing
    // resumes; 0 whenever there is no base.
    size_t baseCount_ = 0;
    int baseW_ = 0, baseH_ = 0;
    DrawList baseList_;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlPlatform> platform_;
    std::unique_ptr<SettingsStore> store_, resumeStore_;
    std::unique_ptr<SdlSound> sound_;
    std::unique_ptr<SdlPainter> painter_;
    std::unique_ptr<SdlShare> share_;
    // Handed out by pointer through frameStats; drawOverlay prints the figures it finds here.
    FrameStats stats_;
    std::string rendererName_;
    bool overlay_ = false;
    bool vsync_ = false, closed_ = false, paused_ = false, redraw_ = true;
};

}  // namespace

std::unique_ptr<SdlBackend> createBackend(const BackendOptions& options) {
    auto b = std::make_unique<Backend>(options);
    // open has already logged the reason for a failure. The destructor then releases whatever had
    // been created, which is why it checks for a window and a renderer before destroying them.
    if (!b->open()) return nullptr;
    return b;
}

}  // namespace rt::sdl
