#pragma once
// Sprites by resource path ("ShopItems/burger-0"), resolved to files under the
// assets folder (assets/sprites/ShopItems/burger-0.svg, or .png).

#include <set>
#include <string>
#include <unordered_map>

namespace engine {

struct Sprite {
    std::string resourcePath;  // as asked for
    std::string file;          // resolved file; empty for the empty sprite
    bool Empty() const { return file.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

class Resources {
  public:
    explicit Resources(std::string assetsFolder);

    // A missing sprite yields the empty sprite and one warning per path.
    Sprite LoadSprite(const std::string& resourcePath);
    const std::string& AssetsFolder() const { return assetsFolder_; }

  private:
    std::string assetsFolder_;
    std::unordered_map<std::string, Sprite> cache_;
};

// Loads through the current engine.
Sprite LoadSprite(const std::string& resourcePath);

}  // namespace engine
