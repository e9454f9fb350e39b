#include "progress/SaveJson.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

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

namespace {

// A member's name as the log shows it: a damaged file can hold any bytes there.
std::string Shown(const std::string& name) {
    constexpr size_t kMost = 40;
    std::string shown;
    for (size_t i = 0; i < name.size() && i < kMost; ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7f || byte == '"' || byte == '\\') {
            static constexpr char kHex[] = "0123456789abcdef";
            shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        } else {
            shown += static_cast<char>(byte);
        }
    }
    if (name.size() > kMost) shown += "... (" + std::to_string(name.size()) + " bytes)";
    return shown;
}

}  // namespace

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

bool SaveJson::FileKeptAsFound() {
    return Registered().fileKeptAsFound_;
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
    int why = 0;
    if (!storage::Files::ReadText(filePathLevels, text, error, {}, &why)) {
        if (why == EACCES || why == EPERM) {
            // The file is whole, only closed to this process: moving it aside would make
            // the player start afresh as if it were broken.
            Registered().fileKeptAsFound_ = true;
            core::Log::Errorf(
                "SaveJson -> {} cannot be read ({}); nothing is written over it for the rest "
                "of the run, the game goes on without saving (give the game the right to read "
                "and write it, then start again)",
                filePathLevels, std::strerror(why));
            return false;
        }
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
    std::vector<std::string> mendedMembers;
    if (!ReadWallet(text, *SaveLevel::Instance, error, &mendedMembers)) {
        MoveBrokenFileAside(error);
        return false;
    }
    if (!mendedMembers.empty()) KeepOriginalAside(text, mendedMembers);
    for (const std::string& mended : SaveLevel::Instance->MendUnplayableValues())
        core::Log::Warningf("SaveJson -> {}: {}", filePathLevels, mended);
    core::Log::Info("Load is Complete - Levels");
    FinishPurchase(text);
    return true;
}

std::vector<std::string> SaveJson::MendMembers(nlohmann::json& object) {
    std::vector<std::string> mended;
    if (!object.is_object()) return mended;
    // The members the game writes, named by the wallet itself.
    const nlohmann::json written = nlohmann::json::parse(SaveLevel().ToJsonText());
    std::vector<std::string> missing, unknown;
    for (const auto& [name, value] : written.items())
        if (!object.contains(name)) missing.push_back(name);
    for (const auto& [name, value] : object.items())
        if (!written.contains(name)) unknown.push_back(name);
    // A name one byte off one the game writes (a flipped bit on the disk) is that member.
    for (const std::string& name : missing) {
        const auto near = std::find_if(unknown.begin(), unknown.end(), [&](const std::string& u) {
            if (u.size() != name.size()) return false;
            size_t differ = 0;
            for (size_t i = 0; i < u.size(); ++i) differ += u[i] != name[i];
            return differ == 1;
        });
        if (near == unknown.end()) continue;
        mended.push_back("member \"" + Shown(*near) + "\" read as \"" + name +
                         "\" (one letter off)");
        object[name] = std::move(object[*near]);
        object.erase(*near);
        unknown.erase(near);
    }
    for (const std::string& name : missing) {
        if (object.contains(name)) continue;
        if (name == "coinAdded" && object.contains("coinNumber")) {
            // Every file the game writes holds it, written true before any balance was:
            // read as false, the start-up would replace the balance by the starting coins.
            object[name] = true;
            mended.push_back(
                "member \"coinAdded\" is missing; read as true, as the file holds "
                "a balance");
        } else {
            mended.push_back("member \"" + name + "\" is missing; the wallet keeps its " + name);
        }
    }
    for (const std::string& name : unknown)
        mended.push_back("unknown member \"" + Shown(name) + "\" (ignored)");
    return mended;
}

bool SaveJson::ReadWallet(const std::string& text, SaveLevel& wallet, std::string& error,
                          std::vector<std::string>* mended) {
    nlohmann::json object;
    if (!storage::ParseJson(text, object, error)) return false;
    std::vector<std::string> notes;
    if (mended) notes = MendMembers(object);
    if (!storage::ReadJsonRecord(
            object, [&](storage::JsonRecordReader& reader) { wallet.ReadRecord(reader); }, error))
        return false;
    if (mended) *mended = std::move(notes);
    return true;
}

void SaveJson::KeepOriginalAside(const std::string& text, const std::vector<std::string>& mended) {
    // The next save writes the mended record over the file: its bytes as found go beside it
    // first, never over an earlier copy.
    const std::string base = filePathLevels + ".mended-" + std::to_string(std::time(nullptr));
    std::string copy = base;
    for (int n = 1; storage::Files::Exists(copy) || !storage::Files::WhatIsThere(copy).empty(); ++n)
        copy = base + "." + std::to_string(n);
    std::string error;
    const bool kept = storage::Files::WriteTextAtomic(copy, text, error);
    for (const std::string& note : mended)
        core::Log::Warningf("SaveJson -> {}: {}", filePathLevels, note);
    if (kept) {
        core::Log::Warningf("SaveJson -> {} was mended; the file as found is kept as {}",
                            filePathLevels, copy);
        return;
    }
    // Without a copy, the only one is the file: it stays as it is.
    Registered().fileKeptAsFound_ = true;
    core::Log::Errorf(
        "SaveJson -> {} was mended but its copy could not be kept ({}); nothing is written "
        "over it for the rest of the run, the game goes on without saving",
        filePathLevels, error);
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
