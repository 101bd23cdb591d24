#include "FontFinder.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

namespace rt::sdl {

namespace {

// The best file fontconfig offers for `family`, or empty.
std::string match(const char* family, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (found && FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path) file = reinterpret_cast<char*>(path);
    if (found) FcPatternDestroy(found);
    FcPatternDestroy(pattern);
    return file;
}

// True when SDL_ttf can open the file and it has the letters the game writes.
bool usable(const std::string& file) {
    if (file.empty()) return false;
    if (!TTF_WasInit() && TTF_Init() != 0) return false;
    TTF_Font* f = TTF_OpenFont(file.c_str(), 16);
    if (!f) return false;
    bool ok = true;
    for (Uint16 ch : {Uint16('A'), Uint16('a'), Uint16('0'), Uint16('!')}) ok = ok && TTF_GlyphIsProvided(f, ch);
    TTF_CloseFont(f);
    return ok;
}

}  // namespace

std::string findFont(bool bold) {
    if (!FcInit()) return {};
    std::string found;
    for (const char* family : {"Noto Sans", "DejaVu Sans", "sans-serif"}) {
        std::string file = match(family, bold);
        if (usable(file)) {
            found = file;
            break;
        }
    }
    // Only the file's name is kept: fontconfig can let go of all it loaded.
    FcFini();
    return found;
}

}  // namespace rt::sdl
