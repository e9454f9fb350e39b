#include "StopSignals.h"

#include <csignal>

#ifndef __EMSCRIPTEN__
#include <signal.h>
#endif

namespace app {
namespace {

volatile std::sig_atomic_t received = 0;

}  // namespace

void StopSignals::Install() {
#ifndef __EMSCRIPTEN__
    constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
    for (const int signal : kStopSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        // The first one counts: a SIGHUP that follows a SIGTERM changes nothing.
        action.sa_handler = [](int which) {
            if (received == 0) received = which;
        };
        sigemptyset(&action.sa_mask);
        // No SA_RESTART: a call that waits (a read of a pipe whose writer is silent) ends
        // with EINTR, so nothing holds the game past a stop. Every write of the game's files
        // goes on after an EINTR by itself.
        action.sa_flags = 0;
        ::sigaction(signal, &action, nullptr);
    }
    // A closed output (`orderup ... | head -1`) is a failed write to report, not a reason
    // to die without a word.
    ::signal(SIGPIPE, SIG_IGN);
#endif
}

int StopSignals::Received() {
    return received;
}

const char* StopSignals::Name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
    }
    return "a signal";
}

}  // namespace app
