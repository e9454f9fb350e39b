#pragma once
// SIGTERM, SIGINT and SIGHUP (the system shutting down, Ctrl-C, a closed terminal) end the
// game the way quitting does: the loop stops between two frames, the log says so and is
// flushed, the preference store closes, and the exit status is 128 plus the signal's
// number, so a script that was cut short never reads as one that ran to its end. Every
// change of progress is on the disk already when it is made; nothing waits for the exit.
// A call blocked when the signal comes (a script read from a silent pipe) is interrupted.
//
// A signal the game was started with ignored (`nohup`, a background job) stays ignored.
// SIGPIPE is ignored: a write to an output nobody reads any more fails instead.

namespace app {

class StopSignals {
  public:
    static void Install();
    // The signal that asked the game to stop, 0 until one did.
    static int Received();
    static const char* Name(int signal);
};

}  // namespace app
