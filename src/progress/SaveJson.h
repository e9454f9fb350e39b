#pragma once
// Keeper of the level save file "levels.json" in the persistent data folder: writes the
// wallet (SaveLevel::Instance) whole and reads it back.
//
// A file that cannot be read as the wallet (a read that fails, not JSON, members of the
// wrong type) is moved aside to "levels.json.corrupt-<unix seconds>" before anything
// overwrites it, so the player's progress can still be recovered by hand; the game goes on
// as on a fresh install. When it cannot be moved either, the file is left exactly as found
// for the rest of the run: nothing reads or writes it, and the game plays on from memory;
// so is a file this process may not read (it is not broken). A record with members missing
// or unknown is mended (MendMembers) with a warning for each, and the file as found is
// kept beside it as "levels.json.mended-<unix seconds>".
// A failed write is logged and leaves the file as it was; nothing is thrown.
//
// A purchase that changes the preference store too leaves a record of the wallet's balance
// after it in the store until the file holds it (progress::Purchase): a save clears it, and
// a load that finds it (a purchase the last run did not live to finish) puts the balance
// into the wallet and the file. The record carries the fingerprint of the file it was made
// against: a file saved since holds the purchase already (and maybe more), so a record
// that outlived its clearing never takes the wallet back to an older balance.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace progress {

class SaveLevel;

class SaveJson : public engine::ComponentOf<SaveJson> {
  public:
    static engine::Ref<SaveJson> Instance;
    static constexpr const char* kFileName = "levels.json";

    std::string filePathLevels;

    // Sets filePathLevels and loads the file into the wallet when there is one.
    void CreateFileLevels();
    // Replaces the file with the wallet's text. False (and an error line naming the
    // file) when the text did not reach the disk.
    bool SaveLevels();
    // Overwrites the wallet from the file, member by member, then mends values no level
    // can be played with (a warning naming the file for each). False when nothing was
    // loaded: no file, no wallet, or a broken file (which is then moved aside).
    bool LoadLevels();
    // The wallet's "save; reload": the read-back is skipped when the save failed, so a
    // failed write never undoes the change in memory.
    bool SaveAndReload();

    // A purchase has just stored its record of the balance after it (progress::Purchase):
    // until a save succeeds, the file does not hold that balance.
    void PurchaseRecorded();
    // The fingerprint of the file as this run last read or wrote it: "none" while it is
    // known to be absent, "" while it is unknown (a file that could not be read).
    const std::string& FileFingerprint();
    // 16 hex digits of a 64-bit FNV-1a hash of the text: the same on every platform.
    static std::string Fingerprint(const std::string& text);
    // The file is left as it was found for the rest of the run (it could not be read, or
    // moved aside, or its copy kept): the wallet in play is not the one on disk, and no
    // change of it is saved.
    bool FileKeptAsFound();

    // The text of a save file read into `wallet`, touching nothing else (no file, no
    // log): false with the reason, and the wallet untouched, when the text is no JSON or
    // a member has the wrong type. Values no level can be played with are not mended here.
    // With `mended`, the members are mended first (MendMembers) and what was done to them
    // is listed there.
    static bool ReadWallet(const std::string& text, SaveLevel& wallet, std::string& error,
                           std::vector<std::string>* mended = nullptr);

    // A record the game did not write whole: a member named one byte off one the game
    // writes is read as that one; a missing "coinAdded" beside a balance reads as true (the
    // starting coins are granted before any balance is saved, and granting them again would
    // throw the balance away); other missing members keep the wallet's values, unknown ones
    // are ignored. One entry per change or gap, empty for a record as the game writes it.
    static std::vector<std::string> MendMembers(nlohmann::json& object);

  protected:
    void Awake() override;
    void Start() override;

  private:
    // The registered keeper holds what is known about the file for the whole run; a copy
    // loading on its way out reports to it.
    SaveJson& Registered();
    void MoveBrokenFileAside(const std::string& reason);
    // The file holds the wallet now: a purchase's record has done its work.
    void ClearPurchaseRecord();
    // A purchase's record found as the file is read: its balance goes into the wallet and
    // the file, unless the file holds it already.
    // `text` is the file as just read.
    void FinishPurchase(const std::string& text);
    // Keeps the file's bytes as read beside it before the mended record replaces them.
    void KeepOriginalAside(const std::string& text, const std::vector<std::string>& mended);

    // A broken file that could not be moved aside: the only copy of the progress.
    bool fileKeptAsFound_ = false;
    // A save since the purchase's record was stored has put its balance into the file,
    // but the record could not be cleared: reading the file again must not undo what the
    // wallet gained after it.
    bool recordInFile_ = false;
    std::string fileFingerprint_;
};

}  // namespace progress
