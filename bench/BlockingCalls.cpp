/*
 * Defines SDL_RenderPresent, fsync and fdatasync in the benchmark's own binary, so that calls
 * bound to these names land here first and then go on to the library's definitions. The time spent
 * in them is summed for one chosen thread; calls from other threads pass through untimed.
 * CountOnThisThread zeroes the totals and picks its caller, and the totals stay readable after
 * StopCounting.
 */
#include "BlockingCalls.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace bench {
namespace {

// A default id equals no running thread's, so nothing is counted until a thread is chosen.
std::atomic<std::thread::id> counted{};
// Not atomic: only the counted thread adds to them, so another thread must synchronise with it
// before reading.
double presentSeconds = 0, syncSeconds = 0;
long syncs = 0;

bool Counted() {
    return counted.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The library's own definition of `name`, the next after this binary's.
template <class F>
F Next(const char* name) {
    // RTLD_NEXT skips this binary's definition; finding the wrapper again would recurse without
    // end.
    void* next = dlsym(RTLD_NEXT, name);
    if (!next) {
        std::fprintf(stderr, "bench: %s not found after the benchmark's own\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(next);
}

// Runs `call`, adding its time to `seconds` when the calling thread is counted.
template <class Call>
int Timed(double& seconds, Call call) {
    if (!Counted()) return call();
    const double start = Now();
    const int result = call();
    seconds += Now() - start;
    return result;
}

int Sync(const char* name, int fd) {
    using SyncFunction = int (*)(int);
    static const SyncFunction nextFsync = Next<SyncFunction>("fsync");
    static const SyncFunction nextFdatasync = Next<SyncFunction>("fdatasync");
    // The second letter tells the two apart: 's' in fsync, 'd' in fdatasync.
    const SyncFunction next = name[1] == 's' ? nextFsync : nextFdatasync;
    if (Counted()) ++syncs;
    return Timed(syncSeconds, [&] { return next(fd); });
}

}  // namespace

void BlockingCalls::CountOnThisThread() {
    presentSeconds = syncSeconds = 0;
    syncs = 0;
    counted.store(std::this_thread::get_id());
}

void BlockingCalls::StopCounting() {
    counted.store(std::thread::id{});
}

double BlockingCalls::PresentSeconds() {
    return presentSeconds;
}

double BlockingCalls::SyncSeconds() {
    return syncSeconds;
}

long BlockingCalls::Syncs() {
    return syncs;
}

}  // namespace bench

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using PresentFunction = void (*)(SDL_Renderer*);
    static const PresentFunction next = bench::Next<PresentFunction>("SDL_RenderPresent");
    bench::Timed(bench::presentSeconds, [&] {
        next(renderer);
        return 0;
    });
}

extern "C" int fsync(int fd) {
    return bench::Sync("fsync", fd);
}

extern "C" int fdatasync(int fd) {
    return bench::Sync("fdatasync", fd);
}
