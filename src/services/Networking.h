#pragma once
// The telemetry client: each report is one HTTP GET whose path names a table on the
// maker's server and whose query carries the device identifier and the report's
// fields. The answer only reaches the log; the game never waits for it.
//
// One shared instance, made on first use. The base URL comes from the deployment
// (telemetry.rootUrl and telemetry.folder); without a root URL nothing is sent, and one
// line says so when the instance is made.

#include <memory>
#include <string>

namespace net {
struct HttpResult;
}

namespace services {

class Networking {
  public:
    // Built when the shared instance is made: root URL, folder, "/".
    static std::string serverFolderName;
    static std::string serverLink;
    static std::unique_ptr<Networking> sharedInstance;

    // Nothing in the game counts impressions yet, so reports carry 0.
    int videoAdImpression = 0;

    static Networking& getInstance();
    // Forgets the shared instance, so the next getInstance builds it again from the
    // deployment of the engine then running (tests launch the game many times over).
    static void Reset();

    // Sent during the first five sessions only.
    void sendUserActivity(const std::string& activityName);
    void sendUnPaidUserCurrentStatus();
    void send_unpaid_user_battle_status(int p_attempt, int p_win, int p_loose,
                                        const std::string& playerPos);

    // Starts the GET of serverLink + tableName + "?udid=" + udid + "&" + the data text
    // with its spaces removed, and returns at once. The table name and the identifier are
    // percent-encoded here; the data text comes as a query whose values are encoded
    // already. An identifier of "0" sends nothing.
    void sendDataToServer(const std::string& tableName, const std::string& udid,
                          std::string allDataString);

    // The outcome of one report, on the HTTP client's thread: it touches the log and the
    // standard output only.
    static void GetLoginResponseCallback(const net::HttpResult& asynchronousResult);

  private:
    static std::unique_ptr<Networking> create();
};

}  // namespace services
