#include <malloc.h>

#include "App.h"

int main(int argc, char** argv) {
    // One heap for every thread. glibc gives each thread that allocates an arena of its
    // own, and memory freed there is kept for that thread alone: the sprite workers,
    // busy for a moment whenever a screen opens, would each sit on what they rasterised
    // with (about 5 MiB in all) for the rest of the run.
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
    return app::App::Main(argc, argv);
}
