#pragma once
// What the page's browser tells about the device: its language (navigator.language, as
// the platform's language name), the user agent (device model and operating system, see
// UserAgent). The screen and its safe area come with the renderer (CanvasRenderer).

#include <string>

namespace device {

struct BrowserFacts {
    std::string languageTag;  // as the browser gives it, e.g. "en-US"
    std::string language;     // the platform's name, e.g. "English"
    std::string userAgent;
    std::string model;
    std::string operatingSystem;
    // The code runs as WebAssembly on whatever the browser's machine is.
    std::string processorType = "WebAssembly";

    static BrowserFacts Read();
};

}  // namespace device
