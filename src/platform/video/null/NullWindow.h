#pragma once
// The headless backend's window: none at all, only the size it was given, and no event
// ever comes from it (a script's taps go straight to the engine).

#include "platform/video/Window.h"

namespace video {

class NullWindow final : public Window {
  public:
    explicit NullWindow(int width = 540, int height = 960) : width_(width), height_(height) {}

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void PollEvents(std::vector<InputEvent>&) override {}
    void WaitEvents(int) override {}
    bool IsHeadless() const override { return true; }

  private:
    int width_, height_;
};

}  // namespace video
