#include "DeviceIdentity.h"

#ifndef __EMSCRIPTEN__
#include <sys/random.h>
#endif

#include <array>
#include <cstdint>
#include <random>

#include "Sha256.h"
#include "platform/storage/Files.h"

namespace app {
namespace {

using Id = std::array<uint8_t, 16>;

// This game's own id: the message the machine id is hashed over.
constexpr Id kAppId = {0xb0, 0x85, 0x26, 0x36, 0x87, 0xc8, 0x43, 0x47,
                       0xbc, 0x81, 0x8c, 0xf1, 0xd8, 0x79, 0xfb, 0xd6};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 32 hexadecimal digits, then at most a line end (the file's own form).
bool ParseId(std::string text, Id& id) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.size() != 32) return false;
    bool any = false;
    for (size_t i = 0; i < 16; ++i) {
        const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        id[i] = static_cast<uint8_t>(high << 4 | low);
        any = any || id[i] != 0;
    }
    return any;  // all zeros is no id
}

std::string Hex(const Id& id) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : id) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

// Marks the id as a random one (UUID version 4), as systemd's application ids are.
Id AsVersion4(Id id) {
    id[6] = static_cast<uint8_t>((id[6] & 0x0F) | 0x40);
    id[8] = static_cast<uint8_t>((id[8] & 0x3F) | 0x80);
    return id;
}

Id RandomId() {
    Id id{};
#ifdef __EMSCRIPTEN__
    // The browser's random_device is its crypto.getRandomValues.
    const bool drawn = false;
#else
    // The kernel's generator; it only falls short before the system has gathered entropy.
    const bool drawn = ::getrandom(id.data(), id.size(), 0) == static_cast<ssize_t>(id.size());
#endif
    if (!drawn) {
        std::random_device device;
        for (uint8_t& b : id) b = static_cast<uint8_t>(device());
    }
    return AsVersion4(id);
}

}  // namespace

std::string DeviceIdentity::AppSpecific(const std::string& machineId) {
    Id key{};
    if (!ParseId(machineId, key)) return "";
    const Sha256::Digest digest =
        Sha256::Hmac(key.data(), key.size(), kAppId.data(), kAppId.size());
    Id id{};
    std::copy(digest.begin(), digest.begin() + id.size(), id.begin());
    return Hex(AsVersion4(id));
}

std::string DeviceIdentity::ForThisDesktop(const std::string& dataFolder,
                                           std::vector<std::string>& warnings,
                                           const std::string& machineIdFile) {
    std::string text, error;
    if (storage::Files::ReadText(machineIdFile, text, error)) {
        const std::string id = AppSpecific(text);
        if (!id.empty()) return id;
    }
    const std::string kept = storage::Files::PathJoin(dataFolder, kKeptFile);
    Id id{};
    if (storage::Files::ReadText(kept, text, error) && ParseId(text, id)) return Hex(id);
    const std::string made = Hex(RandomId());
    if (!storage::Files::WriteTextAtomic(kept, made + "\n", error))
        warnings.push_back("the device identifier cannot be kept, so it changes at every launch: " +
                           error);
    return made;
}

}  // namespace app
