/*
 * Builds the telemetry reports from stored progress, device facts and the clock, and sends each as
 * one GET. A report method first asks UsageData for consent, then joins its fields into a query,
 * passing free text through QueryValue, and hands the text to sendDataToServer, which puts the
 * base link, table and device identifier in front. The base link is static and filled by
 * getInstance, so a report sent before the first getInstance call finds it empty and goes nowhere.
 * The outcome comes back to GetLoginResponseCallback, which only writes it out.
 */
#include "services/Networking.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>

#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PercentEncoding.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "services/UsageData.h"

namespace services {

std::string Networking::serverFolderName;
std::string Networking::serverLink;
std::unique_ptr<Networking> Networking::sharedInstance;

namespace {

using core::Log;
using progress::PlayerPrefs;
using progress::PrefKeys;

// A value from the device or the store as it stands in the query: the data text is sent
// without its spaces (so they go before the value is encoded), and the rest is
// percent-encoded, so no value can end its field or the query, or make the URL one that
// is refused.
std::string QueryValue(std::string text) {
    // Once encoded, a space would be an escape that the erase in sendDataToServer can no longer
    // find, so it has to go here: "AB 12" is sent as "AB12".
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return net::PercentEncoding::Encode(text);
}

std::string QueryValue(int32_t value) {
    return std::to_string(value);
}

// A stored time stamp that is no number counts as 0.
int64_t Seconds(const std::string& text) {
    int64_t value = 0;
    // The result of from_chars is ignored on purpose of the default: on text without leading
    // digits, or a number too large for 64 bits, value keeps its 0. Digits followed by other text
    // count up to the first other character, so "12ab" gives 12.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

int32_t StoredInt(const char* key) {
    return PlayerPrefs::GetInt(key, 0);
}

const engine::DeviceInfo& Device() {
    return engine::World().Device().Device();
}
const engine::ApplicationInfo& Application() {
    return engine::World().Device().Application();
}
std::string NowText() {
    return std::to_string(engine::Services().clock->NowSeconds());
}

}  // namespace

std::unique_ptr<Networking> Networking::create() {
    return std::make_unique<Networking>();
}

Networking& Networking::getInstance() {
    // The link is worked out only while no instance exists, so a deployment that changes later has
    // no effect until Reset is called.
    if (!sharedInstance) {
        const engine::DeploymentInfo& deployment = engine::World().Device().Deployment();
        serverFolderName = deployment.telemetryFolder;
        const std::string& root = deployment.telemetryRootUrl;
        if (root.empty()) {
            serverLink.clear();
            Log::Info(
                "Networking -> no telemetry root URL is set (telemetry.rootUrl): reports are not "
                "sent");
        } else {
            // The root may come without its closing "/", and a deployment without a folder
            // keeps its tables at the root.
            serverLink =
                root + (root.back() == '/' ? "" : "/") +
                (serverFolderName.empty() ? ""
                                          : net::PercentEncoding::Encode(serverFolderName) + "/");
        }
        sharedInstance = create();
    }
    return *sharedInstance;
}

void Networking::Reset() {
    // References obtained from getInstance dangle after this, and the instance's videoAdImpression
    // count is lost with it.
    sharedInstance.reset();
    serverLink.clear();
    serverFolderName.clear();
}

void Networking::sendUserActivity(const std::string& activityName) {
    const int32_t n = StoredInt(PrefKeys::kNumberOfSessionPlayed);
    const std::string start =
        PlayerPrefs::GetString(PrefKeys::kSessionStartTimeStamp, PrefKeys::kTimeStampDefault);
    // Read once, so that Last_Played and the elapsed time below describe the same moment.
    const std::string now = NowText();
    // A stored count of 5 is still reported and 6 is not; a missing count reads as 0 and is
    // reported too.
    if (n > 5) return;
    // No report, and no "data send" line, for a player who shares no usage data.
    if (!UsageData::Allowed("telemetry report")) return;
    // Counts both ends: a start of 100 and a present time of 160 give 61. A start that is no
    // number counts as 0, which makes the result the whole clock value plus one.
    const std::string elapsed = std::to_string(Seconds(now) + 1 - Seconds(start));

    // Apart from the session count, everything travels in the single query field "data":
    // "-lanternix-" stands between a name and its value, and "-itiw-" between one pair and the
    // next. The activity name serves as the name of the pair whose value is the elapsed time.
    std::string data = "numberOfSessionPlayed=" + QueryValue(n);
    data += "&data=Session_Start_Time-lanternix-" + QueryValue(start);
    data += "-itiw-Last_Played-lanternix-" + now;
    data += "-itiw-" + QueryValue(activityName) + "-lanternix-" + elapsed;
    data += "-itiw-userLevel-lanternix-" + QueryValue(StoredInt(PrefKeys::kTotalGameCount));
    data += "-itiw-User_Coins-lanternix-" + QueryValue(StoredInt(PrefKeys::kTotalCoinsCount));
    data += "-itiw-User_Foods-lanternix-0";
    data += "-itiw-User_Bucks-lanternix-0";
    data += "-itiw-User_DomainId-lanternix-1";
    data += "-itiw-currentAppVersion-lanternix-" + QueryValue(Application().version);
    data += "-itiw-AdsImpression-lanternix-" + QueryValue(getInstance().videoAdImpression);
    sendDataToServer("send_unpaid_user_session_activity", Device().uniqueIdentifier,
                     std::move(data));
    Log::Info("data send ------------------------->>>>>" + elapsed);
}

void Networking::sendUnPaidUserCurrentStatus() {
    // Asked before anything is put together, so a refusal also skips the "data send" line at the
    // end; sendDataToServer would stop the request but not that line.
    if (!UsageData::Allowed("telemetry report")) return;
    const engine::DeviceInfo& device = Device();
    const std::string version = QueryValue(Application().version);
    std::string data =
        "Play_Start_Date=" + QueryValue(PlayerPrefs::GetString(PrefKeys::kFristTimePlayedDateStr,
                                                               PrefKeys::kTimeStampDefault));
    data += "&Last_Played=" + NowText();
    data += "&Total_Sessions=" + QueryValue(StoredInt(PrefKeys::kNumberOfSessionPlayed));
    data += "&Last_Purchase_Time=0&Last_Purchase_Item=0&Last_Purchase_Price=0";
    data += "&User_Level=" + QueryValue(StoredInt(PrefKeys::kTotalGameCount));
    data += "&User_Coins=" + QueryValue(StoredInt(PrefKeys::kTotalCoinsCount));
    data += "&User_Foods=0&User_Bucks=0&User_Energy=0&Country=0";
    data += "&Language=" + QueryValue(Application().systemLanguage);
    data += "&Currency=0&c1=0&c2=0&c3=0&c4=0";
    // The numbered fields mean different things in different tables: the version is c7 here and c1
    // in the battle report, while c9 is the processor type in both.
    data += "&c5=" + QueryValue(device.model);
    data += "&c6=" + QueryValue(device.operatingSystem);
    data += "&c7=" + version;
    data += "&c8=0";
    data += "&c9=" + QueryValue(device.processorType);
    data += "&domain_id=1";
    sendDataToServer("send_unpaid_user_current_status", device.uniqueIdentifier, std::move(data));
    Log::Info("data send");
}

void Networking::send_unpaid_user_battle_status(int p_attempt, int p_win, int p_loose,
                                                const std::string& playerPos) {
    if (!UsageData::Allowed("telemetry report")) return;
    const engine::DeviceInfo& device = Device();
    // The total game count fills both Battle_Id and User_Level, so it is read and encoded once.
    const std::string level = QueryValue(StoredInt(PrefKeys::kTotalGameCount));
    std::string data = "Battle_Id=" + level;
    data += "&Attempt=" + QueryValue(p_attempt);
    data += "&Loose=" + QueryValue(p_loose);
    data += "&Win=" + QueryValue(p_win);
    data += "&Total_Sessions=" + QueryValue(StoredInt(PrefKeys::kNumberOfSessionPlayed));
    data += "&User_Bucks=0";
    data += "&User_Coins=" + QueryValue(StoredInt(PrefKeys::kTotalCoinsCount));
    data += "&User_Energy=0&User_Foods=0";
    data += "&User_Level=" + level;
    data += "&c1=" + QueryValue(Application().version);
    data += "&c2=" + QueryValue(playerPos);
    data += "&c3=&c4=&c5=&c6=&c7=&c8=";
    data += "&c9=" + QueryValue(device.processorType);
    data += "&Domain_Id=1";
    sendDataToServer("send_unpaid_user_battle_status", device.uniqueIdentifier, std::move(data));
    Log::Info("data send");
}

void Networking::sendDataToServer(const std::string& tableName, const std::string& udid,
                                  std::string allDataString) {
    // Works on the method's own copy of the text. Values built with QueryValue have lost their
    // spaces already; this covers the rest of the text and callers that bring their own.
    allDataString.erase(std::remove(allDataString.begin(), allDataString.end(), ' '),
                        allDataString.end());
    if (udid == "0") return;
    // Asked again because this method is public and can be reached without passing through a
    // report method.
    if (!UsageData::Allowed("telemetry report")) return;
    net::HttpClient* http = engine::Services().http;
    // Without a base link or an HTTP client the report is dropped silently; nothing is kept for a
    // later try.
    if (serverLink.empty() || !http) return;
    const std::string table = net::PercentEncoding::Encode(tableName);
    const std::string id = net::PercentEncoding::Encode(udid);
    net::HttpRequest request;
    std::string& url = request.url;
    // The 7 is the length of "?udid=" plus the "&" after the identifier, so the appends below fit
    // without another allocation.
    url.reserve(serverLink.size() + table.size() + id.size() + allDataString.size() + 7);
    url += serverLink;
    url += table;
    url += "?udid=";
    url += id;
    url += '&';
    url += allDataString;
    // The log line needs the status alone: the body is never read, however long it is.
    request.bodyLimit = 0;
    // A report may be nearly out when the game quits.
    request.finishAtExit = true;
    http->Get(request, &GetLoginResponseCallback);
}

// Being static, it needs no instance, so an answer that arrives after Reset touches no destroyed
// object. The status is looked at only when the server answered; otherwise the failure texts are
// printed.
void Networking::GetLoginResponseCallback(const net::HttpResult& asynchronousResult) {
    if (!asynchronousResult.answered) {
        // One write, so lines of two requests failing at once do not interleave.
        std::cout << ("\n Exception raised!\n\nMessage:" + asynchronousResult.failure +
                      "\n\nStatus:" + asynchronousResult.failureName + "\n")
                  << std::flush;
        return;
    }
    if (asynchronousResult.status == 200)
        Log::Info("Link hit is successfull");
    else if (asynchronousResult.status == 404)
        Log::Info("NotFound");
    else
        Log::Info("404");
}

}  // namespace services
