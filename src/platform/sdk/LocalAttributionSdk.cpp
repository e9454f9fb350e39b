/*
 * Hands out one client per API key and keeps the connect record in the SDK object, so connects
 * made through different clients add up in one count and the last key used replaces the earlier
 * one.
 */
#include "platform/sdk/LocalAttributionSdk.h"

#include "platform/core/Log.h"

namespace sdk {

class LocalAttributionSdk::Client : public AttributionClient {
  public:
    Client(LocalAttributionSdk& sdk, std::string apiKey) : sdk_(sdk), apiKey_(std::move(apiKey)) {}

    void Connect() override {
        ++sdk_.connects_;
        sdk_.connectedKey_ = apiKey_;
        // What is said about the key never depends on its characters.
        if (apiKey_.empty())
            core::Log::Warning(
                "Attriva -> connect without an API key: installs are not attributed");
        else if (!IsWellFormedKey(apiKey_))
            core::Log::Warning(
                "Attriva -> connect with an API key that is not 32 upper-case letters and digits: "
                "the service "
                "would refuse it");
        else
            core::Log::Info("Attriva -> connected");
    }

  private:
    LocalAttributionSdk& sdk_;
    std::string apiKey_;
};

// Defaulted here, where Client is complete: the map's unique_ptr needs the full type to delete a
// client.
LocalAttributionSdk::LocalAttributionSdk() = default;
LocalAttributionSdk::~LocalAttributionSdk() = default;

bool LocalAttributionSdk::IsWellFormedKey(const std::string& apiKey) {
    if (apiKey.size() != 32) return false;
    for (char c : apiKey)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

AttributionClient& LocalAttributionSdk::GetInstance(const std::string& apiKey) {
    // operator[] adds an empty slot for a new key, which is then filled; later calls with the same
    // key get the same client.
    auto& client = clients_[apiKey];
    if (!client) client = std::make_unique<Client>(*this, apiKey);
    return *client;
}

}  // namespace sdk
