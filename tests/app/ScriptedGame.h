#pragma once
// The real game under a script, run headless through the same loop and script runner as
// `orderup --headless --script`, with the console kept quiet.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "GameLoop.h"
#include "ScriptRunner.h"
#include "game/GameFixture.h"
#include "platform/core/Log.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/null/NullWindow.h"

namespace app_test {

class ScriptedGameTest : public game_test::GameTest {
  protected:
    ScriptedGameTest() { core::Log::SetConsole(false); }
    ~ScriptedGameTest() override { core::Log::SetConsole(true); }

    // The loop's exit status; `error` holds what the script stopped on, `out` what it printed.
    int Run(const std::string& text, const std::string& name = "script.txt") {
        app::Script script;
        if (!app::ScriptRunner::Parse(text, name, script, error)) {
            ADD_FAILURE() << error;
            return -1;
        }
        app::ScriptRunner runner(std::move(script), game.World(), window, renderer, nullptr, out);
        app::LoopOptions options;
        options.headless = true;
        app::GameLoop loop(game.World(), window, renderer, options, &runner);
        const int status = loop.Run();
        error = loop.ScriptError();
        return status;
    }

    video::NullWindow window;
    video::NullRenderer renderer;
    std::ostringstream out;
    std::string error;
};

}  // namespace app_test
