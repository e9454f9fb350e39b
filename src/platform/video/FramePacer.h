#pragma once
// Keeps frames on a fixed cadence when the display does not pace them (no vsync):
// each frame gets a deadline one period after the previous one, so the average
// rate stays exact even though sleeps wake a little early or late. A frame that
// misses its deadline by more than a period resynchronises instead of rushing
// a burst of frames to catch up (after a stall or a minimised spell).

namespace video {

class FramePacer {
  public:
    // fps <= 0: no pacing.
    explicit FramePacer(double fps = 0) { SetRate(fps); }

    void SetRate(double fps);
    double Period() const { return period_; }
    bool Enabled() const { return period_ > 0; }

    // Called once per frame just before presenting, with the current time in
    // seconds; returns how long to sleep first (0 when the frame is due or late).
    double WaitBeforePresent(double now);

  private:
    double period_ = 0;
    double deadline_ = 0;
    bool started_ = false;
};

}  // namespace video
