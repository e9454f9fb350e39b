// Preloaded into a program under measurement (LD_PRELOAD): the first time the program
// presents a frame, the monotonic clock's reading is written to the file descriptor
// named by ORDERUP_PRESENT_PROBE_FD. The same probe sits in the game and in the
// baselines, so their start-up times end at the same event: a picture on the screen.

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using PresentFunction = void (*)(void*);

void Announce() {
    static bool announced = false;
    if (announced) return;
    announced = true;
    const char* fdText = std::getenv("ORDERUP_PRESENT_PROBE_FD");
    if (!fdText || !*fdText) return;
    const int fd = std::atoi(fdText);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[48];
    const int length = std::snprintf(line, sizeof line, "%lld.%09ld\n",
                                     static_cast<long long>(now.tv_sec), now.tv_nsec);
    if (length > 0 && ::write(fd, line, static_cast<size_t>(length)) < 0) {
        // The harness reads a missing line as a program that never presented.
    }
    ::close(fd);
}

// SDL's own present. A program that links SDL has it next in the global scope; one that
// loads SDL itself with dlopen (the game's window module) keeps it out of that scope,
// and by the time it presents SDL is loaded and can be asked for it by name.
PresentFunction RealPresent() {
    if (void* next = dlsym(RTLD_NEXT, "SDL_RenderPresent"))
        return reinterpret_cast<PresentFunction>(next);
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return sdl ? reinterpret_cast<PresentFunction>(dlsym(sdl, "SDL_RenderPresent")) : nullptr;
}

}  // namespace

extern "C" void SDL_RenderPresent(void* renderer) {
    static const PresentFunction next = RealPresent();
    if (!next) {
        // Announcing a frame that was never shown would time the wrong thing.
        std::fprintf(stderr, "present probe: SDL_RenderPresent not found\n");
        std::abort();
    }
    next(renderer);
    Announce();
}
