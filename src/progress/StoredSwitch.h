#pragma once
// The settings panel's switches as the preference store holds them ("SoundOn",
// "MusicOn", "VibrationOn", "ShareUsageData"): 1 on, 0 off, on while never set. The game stores
// nothing else under them, but an edited or damaged store can hold anything: another number reads
// as the nearer of the two (2 on, -1 off) and a text as a switch never set (on), with a warning
// naming the key and what it holds, once for each such value, so that what the panel shows and what
// the game does agree and the log says why.

#include <map>
#include <string>

namespace progress {

class StoredSwitch {
  public:
    StoredSwitch() = delete;

    static bool On(const std::string& key);

  private:
    static std::map<std::string, std::string> warned_;  // key -> the odd value warned about
};

}  // namespace progress
