#pragma once
// Sprite textures by file. SVGs are rasterised near the size they are drawn at,
// rounded up to a bucket (powers of two and the halves between them) so a
// sprite that is tweened through many sizes only costs a handful of textures.
// A picture drawn stretched (into a box of other proportions than its own) is
// rasterised stretched, each side to its own bucket, rather than into a square
// that covers the longer side.
// Bitmaps (PNG) load once at their own size, at most 4096 pixels a side, as their header
// says before they are decoded. A file is read within 16 MiB, never from a FIFO or a
// device. A file that cannot be loaded is reported once and then left alone.
//
// With a worker pool, Prefetch rasterises SVGs on the workers ahead of Get, so
// a screen full of new sprites rasterises at once instead of one after another.
// Only the surfaces are made there: textures are made on the main thread when
// Get asks, from the prefetched surface when there is one. A rasterisation is
// the same whichever thread does it, so drawing comes out the same either way.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace video {

class WorkerPool;

struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUsedFrame = 0;  // 0: never drawn
};

class SpriteCache {
  public:
    // `renderer` may be null until SetRenderer, and `workers` null for no prefetching.
    SpriteCache(SDL_Renderer* renderer, int maxTextureSize, WorkerPool* workers = nullptr);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // For a cache made before its renderer: Prefetch works without one, Get does not.
    void SetRenderer(SDL_Renderer* renderer, int maxTextureSize);

    // A texture of `path` good for drawing into about wantW x wantH pixels, or
    // nullptr when the file cannot be loaded (warned about the first time).
    // Waits for the file's prefetches still under way; for a heavy SVG (over
    // kHeavySvgBytes) at most the frame's wait (see SetFrameWait): not ready by then, it
    // is left out of this frame (nullptr, and LeftOut says so) and comes in a later one,
    // and a rasterisation of it that was not prefetched goes to the workers too. Every
    // other picture is waited for, so frames come out the same however fast the workers
    // are. `drawn` false: asked only to learn the picture's proportions (Aspect), not to
    // draw with.
    const SpriteTexture* Get(const std::string& path, float wantW, float wantH, bool drawn = true);

    // How long one frame may wait for the workers' heavy SVGs in all (from its first
    // wait); without a limit every picture is waited for. A heavy SVG must not hold the
    // frame, above all the first one.
    void SetFrameWait(double seconds) { frameWait_ = seconds; }
    // How many draws of the frame so far Get left out, waiting; and whether the last
    // frame ended with one left out (its pictures are still on their way).
    int LeftOut() const { return leftOut_; }
    bool LeftOutLastFrame() const { return leftOutLastFrame_; }

    // Starts rasterising on a worker what Get(path, wantW, wantH) would make,
    // unless it is there or under way already. The file is read here, so a
    // missing one is warned about now. True when Get would not have to wait for
    // a worker: nothing of the file is under way (its texture is there, the file
    // failed, it is a bitmap, which loads in Get, or there are no workers).
    bool Prefetch(const std::string& path, float wantW, float wantH);

    // Starts making again on the workers the sizes of `path` that were drawn before its
    // textures were let go (ReleaseUnless), so that a panel shown again finds its
    // pictures rasterised: only their textures are left to make. False when there was
    // nothing to make.
    bool Prepare(const std::string& path);

    // Width over height of the picture, once Get has loaded it; 0 before.
    float Aspect(const std::string& path) const;

    // The rasterisation bucket for a longest side of `pixels`.
    static int Bucket(float pixels);

    // An SVG larger than this is heavy (the game's own are under 9 KiB; one of 60,000
    // paths, 5 MiB, takes seconds).
    static constexpr std::size_t kHeavySvgBytes = 64u << 10;
    // A sprite file larger than this is refused unread.
    static constexpr std::size_t kMostFileBytes = 16u << 20;
    // A bitmap whose header gives a longer side is refused before it is decoded (a
    // 40000 x 40000 PNG of 4.6 MB asked libpng for 4.8 GB); no texture holds more anyway.
    static constexpr std::uint32_t kMostSidePixels = 4096;
    // Why the bytes of a bitmap will not be decoded, or "" when they may be: only PNGs are
    // read, and only up to kMostSidePixels a side.
    static std::string BitmapRefusal(const std::string& data);

    // Drops the textures made this frame that nothing drew (rasterised at a guess of the
    // picture's proportions, before they were known), and evicts the least recently used
    // ones when over budget; call once a frame.
    void EndFrame();
    // Drops the textures of every picture `keep` says no to, and what Prepare made of
    // it, whatever the budget (a new scene needs the room more than the old one's
    // pictures); the files stay read.
    template <class Keep>
    void ReleaseUnless(Keep&& keep) {
        for (auto& [path, file] : files_) {
            if (keep(path)) continue;
            if (!file.sizes.empty()) DropTextures(file);
            std::erase_if(file.prefetched, [this](Prefetched& p) {
                if (p.bytes == 0) return false;
                Forget(p);
                return true;
            });
        }
    }
    // Drops every texture (the renderer lost them); files are kept in memory.
    void Clear();

    std::size_t TextureCount() const;
    std::size_t TextureBytes() const { return bytes_; }
    // Bytes of the rasters Prepare asked for that no Get has taken yet (made or under way).
    std::size_t PreparedBytes() const { return preparedBytes_; }
    void SetBudgetBytes(std::size_t bytes) { budget_ = bytes; }

  private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* surface) const;
    };
    using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
    struct Raster {
        Surface surface;
        std::string error;  // when there is no surface
    };
    struct Prefetched {
        int bucket;
        std::future<Raster> raster;
        std::size_t bytes = 0;  // of a prepared raster, as it was last made
    };
    struct Drawn {
        int bucket;
        std::size_t bytes;
    };
    struct File {
        bool failed = false;
        bool vector = false;
        // The file's bytes, so new sizes need no disk access; shared with the
        // workers rasterising it.
        std::shared_ptr<const std::string> data;
        float aspect = 0;
        std::map<int, SpriteTexture> sizes;  // by bucket (see Stretched); bitmaps use 0
        std::vector<Prefetched> prefetched;  // in the order they were asked for
        // An SVG of many paths, which may take seconds to rasterise: frames wait for it
        // within their wait only.
        bool heavy = false;
        // Left out of a frame once: later frames do not wait for it at all.
        bool slow = false;
        // The sizes drawn when its textures were let go, for Prepare.
        std::vector<Drawn> dropped;
    };

    // The bucket of a raster stretched to w x h (both buckets themselves), apart from
    // the plain buckets, which fit the picture's longest side.
    static int Stretched(int w, int h);
    static Raster Load(const std::string& data, bool vector, int bucket);
    int BucketFor(const File& file, float wantW, float wantH) const;
    SpriteTexture* Rasterise(const std::string& path, File& file, int bucket);
    SpriteTexture* AddTexture(const std::string& path, File& file, int bucket, Raster raster);
    enum class Taken { All, Waiting, Failed };
    // The prefetched rasterisations in the order asked for, as long as they are ready
    // within the frame's wait.
    Taken TakePrefetched(const std::string& path, File& file);
    // Rasterise on a worker, waiting within the frame's wait; nullptr when it is not
    // ready (Waiting) or failed.
    SpriteTexture* RasteriseOnWorker(const std::string& path, File& file, int bucket);
    // False when that raster is there or under way already.
    bool Submit(File& file, int bucket, std::size_t preparedBytes = 0);
    void Forget(Prefetched& prefetched);
    bool ReadFile(const std::string& path, File& file);
    void Fail(const std::string& path, File& file, const std::string& why);
    void DropTextures(File& file);

    SDL_Renderer* renderer_;
    int maxTextureSize_;
    WorkerPool* workers_;
    std::unordered_map<std::string, File> files_;
    std::uint64_t frame_ = 1;
    std::size_t bytes_ = 0;
    std::size_t preparedBytes_ = 0;
    std::size_t budget_ = 256u << 20;
    double frameWait_ = -1;  // below 0: no limit
    bool waitStarted_ = false;
    std::chrono::steady_clock::time_point waitEnds_;
    int leftOut_ = 0;
    bool leftOutLastFrame_ = false;
};

}  // namespace video
