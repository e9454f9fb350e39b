#include "progress/SaveJson.h"

#include <fmt/format.h>

#include <cstdint>
#include <ctime>

#include "platform/core/FloatText.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"
#include "platform/storage/Files.h"
#include "platform/storage/JsonRecord.h"
#include "progress/CoinText.h"
#include "progress/PlayerPrefs.h"
#include "progress/PrefKeys.h"
#include "progress/SaveLevel.h"

namespace progress {

engine::Ref<SaveJson> SaveJson::Instance;

namespace {

// The fingerprint of a folder without the file: any file found later was written since.
constexpr const char* kNoFile = "none";

}  // namespace

void SaveJson::Awake() {
    engine::RegisterSingleton(Instance, *this);
    // Every copy loads, also one whose node is on its way out: the file always wins over
    // what the wallet holds when a scene with a keeper comes up.
    CreateFileLevels();
}

void SaveJson::Start() {
    core::Log::Info(engine::World().Device().Application().persistentDataPath);
}

void SaveJson::CreateFileLevels() {
    filePathLevels = storage::Files::PathJoin(
        engine::World().Device().Application().persistentDataPath, kFileName);
    if (storage::Files::Exists(filePathLevels))
        LoadLevels();
    else
        Registered().fileFingerprint_ = kNoFile;
}

SaveJson& SaveJson::Registered() {
    return Instance ? *Instance : *this;
}

bool SaveJson::SaveLevels() {
    if (!SaveLevel::Instance) {
        core::Log::Errorf("SaveJson -> there is no SaveLevel; {} is not written", filePathLevels);
        return false;
    }
    if (Registered().fileKeptAsFound_) {
        core::Log::Warningf("SaveJson -> {} is kept as it was found; the change is not saved",
                            filePathLevels);
        return false;
    }
    storage::JsonRecordWriter writer;
    SaveLevel::Instance->WriteRecord(writer);
    // A record with a member left out would read back as a different wallet; the file
    // keeps the last good one instead.
    if (!writer.Ok()) {
        core::Log::Errorf("SaveJson -> cannot save {}: {}", filePathLevels, writer.ErrorText());
        return false;
    }
    // Said before the write, for the same reason as every stored preference: after a kill
    // the file holds this balance or the one said before it.
    core::Log::Infof("SaveJson -> saving {} coins to {}", SaveLevel::Instance->coinNumber,
                     filePathLevels);
    std::string error;
    if (!storage::Files::WriteTextAtomic(filePathLevels, writer.Text(), error)) {
        core::Log::Error("SaveJson -> the save failed, " + error);
        return false;
    }
    Registered().fileFingerprint_ = Fingerprint(writer.Text());
    core::Log::Info("Save is Complete - Levels");
    ClearPurchaseRecord();
    return true;
}

void SaveJson::PurchaseRecorded() {
    Registered().recordInFile_ = false;
}

const std::string& SaveJson::FileFingerprint() {
    return Registered().fileFingerprint_;
}

std::string SaveJson::Fingerprint(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return fmt::format("{:016x}", hash);
}

void SaveJson::ClearPurchaseRecord() {
    if (!PlayerPrefs::HasKey(PrefKeys::kPendingPurchaseBalance)) return;
    Registered().recordInFile_ = true;
    if (PlayerPrefs::Commit({{PrefKeys::kPendingPurchaseBalance, std::nullopt},
                             {PrefKeys::kPendingPurchaseWallet, std::nullopt}}))
        Registered().recordInFile_ = false;
}

void SaveJson::FinishPurchase(const std::string& fileText) {
    const char* key = PrefKeys::kPendingPurchaseBalance;
    if (!PlayerPrefs::HasKey(key) || Registered().recordInFile_) return;
    const std::string text = PlayerPrefs::GetString(key);
    const std::optional<float> balance = core::FloatText::ParseFixedFloat(text);
    auto drop = [] {
        PlayerPrefs::Commit({{PrefKeys::kPendingPurchaseBalance, std::nullopt},
                             {PrefKeys::kPendingPurchaseWallet, std::nullopt}});
    };
    if (!balance) {
        core::Log::Warningf(
            "SaveJson -> \"{}\" holds \"{}\", which is no balance; the wallet keeps what {} "
            "holds",
            key, text, filePathLevels);
        drop();
        return;
    }
    // A record made against a file that could not be read, or by a build that kept no
    // fingerprint, is applied as it always was.
    const std::string madeAgainst = PlayerPrefs::GetString(PrefKeys::kPendingPurchaseWallet);
    if (!madeAgainst.empty() && madeAgainst != Fingerprint(fileText)) {
        core::Log::Infof(
            "SaveJson -> {} has been saved since the purchase of {} coins was recorded and holds "
            "it; the record is dropped",
            filePathLevels, FloatText(*balance));
        drop();
        return;
    }
    core::Log::Infof("SaveJson -> finishing a purchase {} was saved without: {} coins",
                     filePathLevels, FloatText(*balance));
    SaveLevel::Instance->coinNumber = *balance;
    SaveLevels();
}

bool SaveJson::LoadLevels() {
    if (Registered().fileKeptAsFound_) {
        core::Log::Warningf("SaveJson -> {} is kept as it was found; it is not read again",
                            filePathLevels);
        return false;
    }
    std::string text, error;
    Registered().fileFingerprint_.clear();
    if (!storage::Files::ReadText(filePathLevels, text, error)) {
        // Whatever stands there (a folder, a device, a file the disk cannot read back) may
        // still be the player's progress; only a file that is gone is nothing to keep.
        if (storage::Files::Exists(filePathLevels)) {
            MoveBrokenFileAside(error);
        } else {
            core::Log::Error("SaveJson -> the load failed, " + error);
        }
        return false;
    }
    Registered().fileFingerprint_ = Fingerprint(text);
    core::Log::Info(std::string(67, '.') + " Loaded from..... " + filePathLevels);
    if (!SaveLevel::Instance) {
        core::Log::Errorf("SaveJson -> there is no SaveLevel to load {} into", filePathLevels);
        return false;
    }
    if (!ReadWallet(text, *SaveLevel::Instance, error)) {
        MoveBrokenFileAside(error);
        return false;
    }
    for (const std::string& mended : SaveLevel::Instance->MendUnplayableValues())
        core::Log::Warningf("SaveJson -> {}: {}", filePathLevels, mended);
    core::Log::Info("Load is Complete - Levels");
    FinishPurchase(text);
    return true;
}

bool SaveJson::ReadWallet(const std::string& text, SaveLevel& wallet, std::string& error) {
    nlohmann::json object;
    return storage::ParseJson(text, object, error) &&
           storage::ReadJsonRecord(
               object, [&](storage::JsonRecordReader& reader) { wallet.ReadRecord(reader); },
               error);
}

bool SaveJson::SaveAndReload() {
    return SaveLevels() && LoadLevels();
}

void SaveJson::MoveBrokenFileAside(const std::string& reason) {
    // The next save would replace the file and with it the only copy of the progress.
    std::string error;
    const std::string suffix = ".corrupt-" + std::to_string(std::time(nullptr));
    const std::string moved = storage::Files::MoveAside(filePathLevels, suffix, error);
    if (!moved.empty()) Registered().fileFingerprint_ = kNoFile;
    if (moved.empty()) {
        Registered().fileKeptAsFound_ = true;
        core::Log::Errorf(
            "SaveJson -> {} is not a readable wallet ({}) and could not be moved aside ({}); "
            "nothing is written over "
            "it for the rest of the run, the game goes on without saving",
            filePathLevels, reason, error);
        return;
    }
    core::Log::Errorf(
        "SaveJson -> {} is not a readable wallet ({}); moved it to {}, the wallet keeps its values",
        filePathLevels, reason, moved);
}

}  // namespace progress
