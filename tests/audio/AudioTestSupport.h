/*
 * GoogleTest finds this printer by argument-dependent lookup, so it must stay in the event's own
 * namespace.
 */
#pragma once
// Readable failures for the recording backend's calls.

#include <ostream>

#include "platform/audio/RecordingAudio.h"

namespace audio {

inline void PrintTo(const RecordingAudio::Event& e, std::ostream* os) {
    // Indexed by the call's enum value with no bounds check, so names must keep the enumerators'
    // order.
    static const char* const kCalls[] = {"Effect",    "StopEffect", "Music",
                                         "StopMusic", "Pause",      "Resume"};
    *os << kCalls[static_cast<int>(e.call)] << "(" << e.name << ", fade " << e.fade << ", repeats "
        << e.repeats << ")";
}

}  // namespace audio
