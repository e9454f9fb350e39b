#pragma once
// Sprite textures by file. SVGs are rasterised near the size they are drawn at,
// rounded up to a bucket (powers of two and the halves between them) so a
// sprite that is tweened through many sizes only costs a handful of textures.
// Bitmaps load once at their own size. A file that cannot be loaded is reported
// once and then left alone.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace video {

struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUsedFrame = 0;
};

class SpriteCache {
public:
    SpriteCache(SDL_Renderer* renderer, int maxTextureSize);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // A texture of `path` good for drawing into about wantW x wantH pixels, or
    // nullptr when the file cannot be loaded (warned about the first time).
    const SpriteTexture* Get(const std::string& path, float wantW, float wantH);

    // Width over height of the picture, once it has been loaded; 0 before.
    float Aspect(const std::string& path) const;

    // The rasterisation bucket for a longest side of `pixels`.
    static int Bucket(float pixels);

    // Evicts the least recently used textures when over budget; call once a frame.
    void EndFrame();
    // Drops every texture (the renderer lost them); files are kept in memory.
    void Clear();

    std::size_t TextureCount() const;
    std::size_t TextureBytes() const { return bytes_; }
    void SetBudgetBytes(std::size_t bytes) { budget_ = bytes; }

private:
    struct File {
        bool failed = false;
        bool vector = false;
        std::string data;  // the file's bytes, so new sizes need no disk access
        float aspect = 0;
        std::map<int, SpriteTexture> sizes;  // by bucket; bitmaps use bucket 0
    };

    SpriteTexture* Rasterise(const std::string& path, File& file, int bucket);
    bool ReadFile(const std::string& path, File& file);
    void Fail(const std::string& path, File& file, const std::string& why);

    SDL_Renderer* renderer_;
    int maxTextureSize_;
    std::unordered_map<std::string, File> files_;
    std::uint64_t frame_ = 1;
    std::size_t bytes_ = 0;
    std::size_t budget_ = 256u << 20;
};

}  // namespace video
