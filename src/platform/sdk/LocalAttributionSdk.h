#pragma once
// The desktop's attribution SDK: there is no attribution server, so a connect is
// recorded and logged, and a key that the real SDK would refuse is reported without
// being shown. Tests read the record.

#include <map>
#include <memory>
#include <string>

#include "platform/sdk/AttributionSdk.h"

namespace sdk {

class LocalAttributionSdk : public AttributionSdk {
  public:
    // The real SDK's keys: 32 upper-case letters and digits.
    static bool IsWellFormedKey(const std::string& apiKey);

    LocalAttributionSdk();
    ~LocalAttributionSdk() override;

    AttributionClient& GetInstance(const std::string& apiKey) override;

    int Connects() const { return connects_; }
    // The key of the last connect; kept in memory for tests, never written anywhere.
    const std::string& ConnectedKey() const { return connectedKey_; }

  private:
    class Client;
    std::map<std::string, std::unique_ptr<Client>> clients_;
    int connects_ = 0;
    std::string connectedKey_;
};

}  // namespace sdk
