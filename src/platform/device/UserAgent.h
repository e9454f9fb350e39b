#pragma once
// The device's model and operating system as a browser's user agent text tells them, for
// the device facts of a game running in a page:
//
//   "Mozilla/5.0 (Linux; Android 14; Pixel 7) ... Chrome/124.0.0.0 Mobile Safari/537.36"
//       -> model "Pixel 7", operating system "Android 14"
//   "Mozilla/5.0 (X11; Linux x86_64) ... Chrome/156.0.0.0 Safari/537.36"
//       -> model "Chrome 156", operating system "Linux x86_64"
//
// Where the text names no device (a desktop, or a phone browser that hides its model) the
// model is the browser and its major version. Anything unrecognised keeps "Browser" and
// "Unknown".

#include <string>
#include <string_view>

namespace device {

struct UserAgentFacts {
    std::string model = "Browser";
    std::string operatingSystem = "Unknown";
};

class UserAgent {
  public:
    static UserAgentFacts Parse(std::string_view userAgent);
};

}  // namespace device
