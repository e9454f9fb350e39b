/*
 * Turns a frame rate into sleep times by advancing a stored deadline.
 */
#include "platform/video/FramePacer.h"

namespace video {

void FramePacer::SetRate(double fps) {
    period_ = fps > 0 ? 1.0 / fps : 0;
    started_ = false;
}

double FramePacer::WaitBeforePresent(double now) {
    if (period_ <= 0) return 0;
    if (!started_ || now > deadline_ + period_) {
        started_ = true;
        deadline_ = now + period_;
        return 0;
    }
    const double wait = deadline_ > now ? deadline_ - now : 0;
    // Stepping from the old deadline, not from now, keeps small delays from adding up.
    deadline_ += period_;
    return wait;
}

}  // namespace video
