#pragma once
// The player's say over data: the settings panel's "Share usage data" switch
// ("ShareUsageData", 1 on, 0 off, on while never set). While it is off the game sends no
// telemetry report, hands no analytics event to the analytics package (whose collection
// is turned off too) and does not start the attribution SDK; the remote settings are
// still fetched, as they carry nothing about the player. The switch counts from the
// moment it is turned: what was sent before stays sent.
//
// A browser that sends the Global Privacy Control signal (the page passes it on as
// --privacy-signal yes) starts with the switch off, stored so, when the player has never
// chosen; a stored choice always stands.

namespace services {

class UsageData {
  public:
    UsageData() = delete;

    // The stored switch (on unless turned off).
    static bool Shared();
    // Stores the player's choice and applies it at once: the analytics collection follows
    // it, and turned on, the attribution SDK starts if this launch has not started it.
    static void SetShared(bool on);
    // Before the first scene: the browser asks that the player's data not be shared.
    static void HonourPrivacySignal();
    // Whether a service may send now; when it may not, says so once (until the switch is
    // on again), naming `what`, so the log tells why nothing went out.
    static bool Allowed(const char* what);
};

}  // namespace services
