#pragma once
// The wallet: coin balance, the ingredients bought and the rotation of level screens.
// One instance lives for the whole run (the first scene's; copies in later scenes remove
// themselves). Every change is written to "levels.json" by SaveJson at once and read
// straight back, so the live record always equals the disk after a change.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace storage {
class JsonRecordReader;
class JsonRecordWriter;
}  // namespace storage

namespace progress {

class SaveLevel : public engine::ComponentOf<SaveLevel> {
  public:
    static engine::Ref<SaveLevel> Instance;

    // Granted once per install, whatever the remote settings say.
    static constexpr float kStartingCoins = 35;
    // The build indices of the level screens; 0 is the start screen.
    static constexpr int32_t kFirstLevelScreen = 1;
    static constexpr int32_t kLastLevelScreen = 8;

    // The record, in the order the save file holds it.
    int32_t nextLevelIndex =
        -1;  // position in levelsToLoad chosen last; -1 before the first choice
    float coinNumber = 0;
    bool coinAdded = false;                  // the starting coins have been granted
    std::vector<int32_t> levelNumbers;       // carried in the file, always empty
    std::vector<std::string> itemPurchased;  // ingredient names, in order of purchase, no repeats
    std::vector<int32_t> levelsToLoad;       // scene build indices, in rotation order, no repeats

    // Grants the starting coins unless they were granted before, and shows them on the
    // start screen's label.
    void CoinStart();
    // Puts level 1 into the rotation (it always is, but the file is written anyway).
    void AddFirstLevel();
    void CoinIncrease(float increaseAmount);
    // No check: callers look at the balance first.
    void CoinDecrease(float decreaseAmount);
    // Multiplies the whole balance (a rewarded video's "x2").
    void CoinIncreaseVideoWatch(float increaseAmount);
    // Moves to the next position of the rotation, wrapping to 0, and returns it. Memory
    // only: the position reaches the file with the next save.
    int32_t NextLevel();
    // Records a purchase (a name already bought changes nothing and writes nothing) and
    // extends the rotation.
    void BuyShopItem(const std::string& itemName);
    // BuyShopItem without the save: false, and nothing changed, for a name bought already.
    bool AddPurchase(const std::string& itemName);
    // Rebuilds the rotation from the whole purchase list; the name is not consulted.
    void AddLevelNumbers(const std::string& itemName);

    // A file may hold values no level can be played with: a position below -1 (PLAY would
    // index before the rotation) and rotation entries that are no level screen. Sets the
    // position to -1 and drops those entries; one line per member mended, saying what was
    // found. A position past the end needs nothing: NextLevel wraps it.
    std::vector<std::string> MendUnplayableValues();

    // The exact text a save writes.
    std::string ToJsonText() const;
    // The record's members for the save file, in file order.
    void WriteRecord(storage::JsonRecordWriter& writer) const;
    void ReadRecord(storage::JsonRecordReader& reader);

  protected:
    void Awake() override;
    void Start() override;

  private:
    // Save, and read back only when the save reached the disk.
    void SaveAndReload();
};

}  // namespace progress
