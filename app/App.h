#pragma once
// Start-up and shut-down of `orderup`: the command line and the settings, the data
// folder, the preference store, the renderer, the engine with its scenes, then the
// loop. Every start-up failure stops the program with a message and a non-zero status.

namespace app {

class App {
  public:
    // The whole program; returns its exit status.
    static int Main(int argc, char** argv);
};

}  // namespace app
