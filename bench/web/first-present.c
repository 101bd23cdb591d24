/* Preloaded into the native game by bench/web/run.sh: at its first
 * SDL_RenderPresent (the first picture in the window; the native game reads
 * every picture before it draws, so that one is complete) it writes the wall
 * clock in ns to $LUDO_FIRST_PRESENT and leaves, as the page's mark
 * (window.ludo.firstPicture) does for the browser. The game itself is not
 * changed for this. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

void SDL_RenderPresent(void *renderer) {
    void (*real)(void *) = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (real) real(renderer);
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    const char *file = getenv("LUDO_FIRST_PRESENT");
    FILE *out = file ? fopen(file, "w") : NULL;
    if (out) {
        fprintf(out, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
        fclose(out);
    }
    _exit(0);
}
