#pragma once
// ALSA's library writes what it finds wrong while SDL probes for a sound device straight
// to standard error ("ALSA lib confmisc.c:767:(parse_card) cannot find card '0'", nine
// such lines on a machine without sound). The game says itself, in one line, when it has
// no sound device; ALSA's lines are the detail of that, and go into the log file instead.

namespace audio {

class AlsaMessages {
  public:
    // Points ALSA's messages at the game's log (info lines). Does nothing where the
    // library is not installed: SDL does not use ALSA there either. Call before SDL's
    // audio starts.
    static void IntoTheLog();
};

}  // namespace audio
