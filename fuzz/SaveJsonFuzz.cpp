// The save file "levels.json" as any bytes on the disk can make it: read into a wallet,
// its members and values mended as the game does at load, written and read back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "progress/SaveJson.h"
#include "progress/SaveLevel.h"

namespace {

// Takes a wallet from raw bytes through reading, mending, writing and reading again, and compares
// the two ends with SameRecord. A refused text ends the run early, after a check that the wallet
// still holds its marker values. The order matters: the range checks and the round trip hold for a
// mended wallet, not for one just read.
bool SameRecord(const progress::SaveLevel& a, const progress::SaveLevel& b) {
    return a.nextLevelIndex == b.nextLevelIndex && a.coinNumber == b.coinNumber &&
           a.coinAdded == b.coinAdded && a.levelNumbers == b.levelNumbers &&
           a.itemPurchased == b.itemPurchased && a.levelsToLoad == b.levelsToLoad;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    progress::SaveLevel wallet;
    wallet.coinNumber = 12.5f;
    wallet.levelsToLoad = {1, 2};
    std::string error;
    std::vector<std::string> mendedMembers;
    if (!progress::SaveJson::ReadWallet(text, wallet, error, &mendedMembers)) {
        fuzz::Expect(!error.empty(), "a refused save file says why");
        fuzz::Expect(
            wallet.coinNumber == 12.5f && wallet.levelsToLoad == std::vector<int32_t>{1, 2},
            "a refused save file leaves the wallet as it was", error);
        return 0;
    }
    wallet.MendUnplayableValues();
    for (int32_t level : wallet.levelsToLoad)
        fuzz::Expect(level >= progress::SaveLevel::kFirstLevelScreen &&
                         level <= progress::SaveLevel::kLastLevelScreen,
                     "a mended rotation holds level screens only", std::to_string(level));
    fuzz::Expect(wallet.nextLevelIndex >= -1, "a mended position is -1 or more");
    const int32_t next = wallet.NextLevel();
    fuzz::Expect(next == 0 || (next > 0 && next < static_cast<int32_t>(wallet.levelsToLoad.size())),
                 "the next position lies in the rotation", std::to_string(next));

    // What the game writes back must read as the same wallet.
    const std::string written = wallet.ToJsonText();
    progress::SaveLevel again;
    fuzz::Expect(progress::SaveJson::ReadWallet(written, again, error, &mendedMembers),
                 "a written wallet reads back", error + "\n" + written);
    fuzz::Expect(SameRecord(wallet, again), "a written wallet reads back unchanged", written);
    fuzz::Expect(mendedMembers.empty(), "a written wallet needs no mending", written);
    return 0;
}
