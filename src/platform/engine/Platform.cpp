/*
 * Turns a URL request into a list entry and a vibration into a count, and logs both.
 */
#include "platform/engine/Platform.h"

#include "platform/engine/Core.h"

namespace engine {

void Platform::OpenURL(const std::string& url) {
    openedUrls_.push_back(url);
    Log::Info("Application -> OpenURL " + url);
}

void Platform::Vibrate() {
    ++vibrations_;
    Log::Info("Handheld -> Vibrate");
}

}  // namespace engine
