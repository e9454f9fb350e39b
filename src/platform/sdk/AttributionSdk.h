#pragma once
// The install-attribution SDK: a client for the game's API key, connected once per
// launch; from then on the SDK does its attribution work by itself. The key is a
// secret of the deployment: implementations never log it, not even in part.

#include <string>

namespace sdk {

class AttributionClient {
  public:
    virtual ~AttributionClient() = default;
    // Nothing is returned or awaited.
    virtual void Connect() = 0;
};

class AttributionSdk {
  public:
    virtual ~AttributionSdk() = default;
    // The SDK's client for that key; the same client for the same key.
    virtual AttributionClient& GetInstance(const std::string& apiKey) = 0;
};

}  // namespace sdk
