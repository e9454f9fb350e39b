#include "App.h"

#include <exception>
#include <memory>

#include "Session.h"
#include "platform/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "WebPage.h"
#endif

namespace app {

using core::Log;

int App::Main(int argc, char** argv) {
    try {
        int status = 0;
        std::unique_ptr<Session> session = Session::Start(argc, argv, status);
#ifdef __EMSCRIPTEN__
        // The page runs the loop from here on; main returns and the game lives on.
        if (session)
            WebPage::Run(std::move(session));
        else
            WebPage::Stopped(status);
        return status;
#else
        if (session) {
            status = session->Run();
            session.reset();
        }
        Log::SetFile("");
        return status;
#endif
    } catch (const std::exception& e) {
        Log::Errorf("stopped by an unexpected error: {}", e.what());
#ifdef __EMSCRIPTEN__
        WebPage::Stopped(1);
#endif
        return 1;
    }
}

}  // namespace app
