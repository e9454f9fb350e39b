/*
 * Keeps the balance, purchases and level rotation in memory and hands changes to SaveJson, which
 * writes them out and reads them back into the same members. On start the registered wallet grants
 * the starting coins, puts screen 1 into the rotation and steps to the next position. A purchase
 * extends the rotation through a rule table. WriteRecord and ReadRecord tie the members to the
 * file, and MendUnplayableValues repairs what a load brought in.
 */
#include "progress/SaveLevel.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"
#include "platform/storage/JsonRecord.h"
#include "progress/CoinLabels.h"
#include "progress/SaveJson.h"

namespace progress {

engine::Ref<SaveLevel> SaveLevel::Instance;

namespace {

// Owning every ingredient of a rule opens its level screens. Rules are tried in this
// order and their screens appended in the order listed, which fixes the rotation order.
struct RotationRule {
    std::initializer_list<const char*> ingredients;
    std::initializer_list<int32_t> levels;
};

// Rules add up, and a screen already in the rotation keeps its place. Starting from [1], owning
// bread, egg and drink yellow meets the first and third rules and gives [1, 2, 4, 5]; fries bought
// later append 3 and then 6.
const std::array<RotationRule, 6> kRotationRules = {{
    {{"drink yellow"}, {1, 2}},
    {{"drink yellow", "fries"}, {1, 2, 3}},
    {{"bread", "egg", "drink yellow"}, {1, 4, 5}},
    {{"bread", "egg", "drink yellow", "fries"}, {1, 2, 3, 4, 5, 6}},
    {{"donut pink", "donut dark"}, {1, 7}},
    {{"hot dog bottom", "hot dog middle", "hot dog top"}, {1, 8}},
}};

// Keeps the first occurrence of each entry, in order.
template <class T>
void RemoveRepeats(std::vector<T>& list) {
    std::vector<T> kept;
    kept.reserve(list.size());
    for (auto& item : list)
        if (std::find(kept.begin(), kept.end(), item) == kept.end())
            kept.push_back(std::move(item));
    list = std::move(kept);
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

void SaveLevel::Awake() {
    engine::RegisterSingleton(Instance, *this);
}

void SaveLevel::Start() {
    // A copy that is not the registered wallet must not grant coins, save or step the rotation a
    // second time.
    if (Instance.Get() != this) return;
    CoinStart();
    AddFirstLevel();
    NextLevel();
}

void SaveLevel::SaveAndReload() {
    if (!SaveJson::Instance) {
        core::Log::Error("SaveLevel -> there is no SaveJson; the wallet change is not saved");
        return;
    }
    // The result is not passed on: after a failed save the change stays in memory and goes out
    // with the next save that succeeds.
    SaveJson::Instance->SaveAndReload();
}

void SaveLevel::CoinStart() {
    if (coinAdded) return;
    // Set rather than added, and marked through coinAdded before the save, so the file cannot hold
    // the coins without the mark that stops a second grant.
    coinNumber = kStartingCoins;
    coinAdded = true;
    SaveAndReload();

    engine::Node* ui = engine::FindWithTag("ui");
    CoinLabels* labels = ui ? ui->GetComponent<CoinLabels>() : nullptr;
    if (!labels) {
        core::Log::Warning(
            "SaveLevel -> no node tagged \"ui\" shows the coins; the start-screen label is not "
            "updated");
        return;
    }
    labels->ShowCoinLevel0();
}

void SaveLevel::AddFirstLevel() {
    levelsToLoad.push_back(1);
    RemoveRepeats(levelsToLoad);
    SaveAndReload();
}

void SaveLevel::CoinIncrease(float increaseAmount) {
    coinNumber += increaseAmount;
    SaveAndReload();
}

void SaveLevel::CoinDecrease(float decreaseAmount) {
    coinNumber -= decreaseAmount;
    SaveAndReload();
}

void SaveLevel::CoinIncreaseVideoWatch(float increaseAmount) {
    coinNumber *= increaseAmount;
    SaveAndReload();
}

// Three entries give -1, 0, 1, 2 and then 0 again. The size is made signed before 1 is taken off:
// with an empty rotation the limit is -1, not a huge unsigned number.
int32_t SaveLevel::NextLevel() {
    // Compared before the step, so a position at the top of the range wraps instead of
    // overflowing.
    if (nextLevelIndex < static_cast<int32_t>(levelsToLoad.size()) - 1) return ++nextLevelIndex;
    nextLevelIndex = 0;
    return 0;
}

void SaveLevel::BuyShopItem(const std::string& itemName) {
    if (AddPurchase(itemName)) SaveAndReload();
}

bool SaveLevel::AddPurchase(const std::string& itemName) {
    if (Contains(itemPurchased, itemName)) return false;
    // Recorded before the rotation is extended, as the rules are checked against this list.
    itemPurchased.push_back(itemName);
    AddLevelNumbers(itemName);
    return true;
}

void SaveLevel::AddLevelNumbers(const std::string& /*itemName*/) {
    RemoveRepeats(levelsToLoad);
    for (const RotationRule& rule : kRotationRules) {
        const bool owned =
            std::all_of(rule.ingredients.begin(), rule.ingredients.end(),
                        [&](const char* name) { return Contains(itemPurchased, name); });
        if (!owned) continue;
        levelsToLoad.insert(levelsToLoad.end(), rule.levels.begin(), rule.levels.end());
        RemoveRepeats(levelsToLoad);
    }
}

std::vector<std::string> SaveLevel::MendUnplayableValues() {
    std::vector<std::string> mended;
    if (nextLevelIndex < -1) {
        mended.push_back("\"nextLevelIndex\" " + std::to_string(nextLevelIndex) +
                         " lies before the rotation; using -1");
        nextLevelIndex = -1;
    }
    // Doubles as the flag for a change: [0, 3, 9] leaves "0, 9" here and [3] in kept, while a list
    // with nothing dropped stays as it is.
    std::string dropped;
    std::vector<int32_t> kept;
    for (int32_t level : levelsToLoad) {
        if (level >= kFirstLevelScreen && level <= kLastLevelScreen) {
            kept.push_back(level);
            continue;
        }
        if (!dropped.empty()) dropped += ", ";
        dropped += std::to_string(level);
    }
    if (!dropped.empty()) {
        mended.push_back("\"levelsToLoad\" entries " + dropped + " are no level screen (" +
                         std::to_string(kFirstLevelScreen) + " to " +
                         std::to_string(kLastLevelScreen) + "); dropped them");
        levelsToLoad = std::move(kept);
    }
    return mended;
}

// The names here and in ReadRecord must match. SaveJson::MendMembers also takes its list of
// expected members from this output, so a new member belongs in both.
void SaveLevel::WriteRecord(storage::JsonRecordWriter& writer) const {
    writer.Write("nextLevelIndex", nextLevelIndex);
    writer.Write("coinNumber", coinNumber);
    writer.Write("coinAdded", coinAdded);
    writer.Write("levelNumbers", levelNumbers);
    writer.Write("itemPurchased", itemPurchased);
    writer.Write("levelsToLoad", levelsToLoad);
}

void SaveLevel::ReadRecord(storage::JsonRecordReader& reader) {
    reader.Read("nextLevelIndex", nextLevelIndex);
    reader.Read("coinNumber", coinNumber);
    reader.Read("coinAdded", coinAdded);
    reader.Read("levelNumbers", levelNumbers);
    reader.Read("itemPurchased", itemPurchased);
    reader.Read("levelsToLoad", levelsToLoad);
}

std::string SaveLevel::ToJsonText() const {
    storage::JsonRecordWriter writer;
    WriteRecord(writer);
    return writer.Text();
}

}  // namespace progress
