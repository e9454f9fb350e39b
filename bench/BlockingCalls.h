#pragma once
// How long the thread that asked spent inside SDL's present and inside the disk syncs
// (fsync, fdatasync) since it started counting: the benchmark binary defines those calls
// itself, times them and hands each on to the real one. A frame's own work is then told
// apart from its present, and a save's wait for the disk from the rest of the frame.
// Calls made on other threads are not counted.

namespace bench {

class BlockingCalls {
  public:
    // Counts the calls of the calling thread from now on, from zero.
    static void CountOnThisThread();
    static void StopCounting();
    static double PresentSeconds();
    static double SyncSeconds();
    static long Syncs();
};

}  // namespace bench
