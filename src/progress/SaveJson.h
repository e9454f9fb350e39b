#pragma once
// Keeper of the level save file "levels.json" in the persistent data folder: writes the
// wallet (SaveLevel::Instance) whole and reads it back.
//
// A file that cannot be read as the wallet (not JSON, members of the wrong type) is moved
// aside to "levels.json.corrupt-<unix seconds>" before anything overwrites it, so the
// player's progress can still be recovered by hand; the game goes on as on a fresh
// install. A failed write is logged and leaves the file as it was; nothing is thrown.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace progress {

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
    // Overwrites the wallet from the file, member by member. False when nothing was
    // loaded: no file, no wallet, or a broken file (which is then moved aside).
    bool LoadLevels();
    // The wallet's "save; reload": the read-back is skipped when the save failed, so a
    // failed write never undoes the change in memory.
    bool SaveAndReload();

  protected:
    void Awake() override;
    void Start() override;

  private:
    void MoveBrokenFileAside(const std::string& reason);
};

}  // namespace progress
