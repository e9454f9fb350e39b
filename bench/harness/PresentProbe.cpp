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

}  // namespace

extern "C" void SDL_RenderPresent(void* renderer) {
    static PresentFunction next =
        reinterpret_cast<PresentFunction>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (next) next(renderer);
    Announce();
}
