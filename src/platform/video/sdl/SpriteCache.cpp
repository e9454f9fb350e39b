#include "platform/video/sdl/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/Files.h"
#include "platform/video/sdl/WorkerPool.h"

namespace video {
namespace {

constexpr int kMinBucket = 16;
// Stretched buckets carry this bit, with the width and the height in 15 bits each.
constexpr int kStretchedBit = 1 << 30;
// Drawn this much out of its own proportions, a picture is rasterised stretched.
constexpr float kStretchedBeyond = 1.2f;

// The SVG with its root element sized to w x h and told to fill that box whatever
// its own proportions; empty when the root has no viewBox to stretch.
std::string StretchedSvg(const std::string& data, int w, int h) {
    std::size_t open = data.find("<svg");
    while (open != std::string::npos && open + 4 < data.size() &&
           !std::isspace(static_cast<unsigned char>(data[open + 4])))
        open = data.find("<svg", open + 4);
    if (open == std::string::npos) return {};
    const std::size_t close = data.find('>', open);
    if (close == std::string::npos) return {};
    std::string tag = data.substr(open, close - open);
    if (tag.find("viewBox") == std::string::npos) return {};
    // The root's own width, height and proportions give way to ours.
    for (const char* name : {"width", "height", "preserveAspectRatio"}) {
        const std::string key = std::string(name) + "=";
        for (std::size_t at = tag.find(key); at != std::string::npos; at = tag.find(key, at + 1)) {
            if (!std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
            const char quote = tag[at + key.size()];
            const std::size_t end = tag.find(quote, at + key.size() + 1);
            if ((quote != '"' && quote != '\'') || end == std::string::npos) return {};
            tag.erase(at - 1, end + 1 - (at - 1));
            break;
        }
    }
    tag += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" preserveAspectRatio=\"none\"";
    return data.substr(0, open) + tag + data.substr(close);
}

// The reader points into the string without copying it, so the string must stay alive and unmoved
// until the reader is closed.
SDL_RWops* OpenMemory(const std::string& data) {
    return SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, int maxTextureSize, WorkerPool* workers)
    : renderer_(nullptr), maxTextureSize_(4096), workers_(workers) {
    SetRenderer(renderer, maxTextureSize);
}

// The renderer must still exist here, because SDL_DestroyRenderer frees its textures and the
// entries would then hold dangling pointers.
SpriteCache::~SpriteCache() {
    Clear();
}

// Textures made with an earlier renderer are not touched; Clear drops those.
void SpriteCache::SetRenderer(SDL_Renderer* renderer, int maxTextureSize) {
    renderer_ = renderer;
    // Zero or a negative limit means 4096, and larger ones are cut to it: 2048 stays 2048, 16384
    // becomes 4096.
    maxTextureSize_ = std::min(maxTextureSize > 0 ? maxTextureSize : 4096, 4096);
}

void SpriteCache::SurfaceDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

// Walks up from 16 to the first step that is not below `pixels`: 40 passes 16, 24 and 32 and gives
// 48, and anything up to 16 gives 16.
int SpriteCache::Bucket(float pixels) {
    int bucket = kMinBucket;
    while (static_cast<float>(bucket) < pixels) {
        // 16, 24, 32, 48, 64, 96, ...: at most 1.5x the needed size per side.
        const bool power = (bucket & (bucket - 1)) == 0;
        // A power of two grows by half (32 to 48); a halfway step is three times a power of two,
        // so a third of it times four is the next power (48 to 64).
        bucket = power ? bucket + bucket / 2 : (bucket / 3) * 4;
    }
    return bucket;
}

void SpriteCache::Fail(const std::string& path, File& file, const std::string& why) {
    file.failed = true;
    file.data.reset();
    for (Prefetched& p : file.prefetched) Forget(p);
    file.prefetched.clear();
    core::Log::Warningf("video: cannot load sprite {}: {}", path, why);
}

bool SpriteCache::ReadFile(const std::string& path, File& file) {
    // Within a bound, and never from a FIFO or a device: what is no picture file must not
    // hold the frame, nor fill the memory before it is refused.
    std::string data, error;
    if (!storage::Files::ReadText(path, data, error, {.maxBytes = kMostFileBytes})) {
        Fail(path, file, error);
        return false;
    }
    if (data.empty()) {
        Fail(path, file, "the file is empty or unreadable");
        return false;
    }
    SDL_RWops* mem = OpenMemory(data);
    file.vector = IMG_isSVG(mem) != 0;
    SDL_RWclose(mem);
    file.heavy = file.vector && data.size() > kHeavySvgBytes;
    // A vector picture is rasterised at the bucket's size, never beyond the largest
    // texture; a bitmap decodes at the size its header gives, which is checked first.
    if (!file.vector) {
        if (const std::string why = BitmapRefusal(data); !why.empty()) {
            Fail(path, file, why);
            return false;
        }
    }
    file.data = std::make_shared<const std::string>(std::move(data));
    return true;
}

std::string SpriteCache::BitmapRefusal(const std::string& data) {
    // A PNG: its signature, then the IHDR chunk with the width and height, big-endian.
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(data[at]); };
    if (data.size() < 24 ||
        !std::equal(std::begin(kSignature), std::end(kSignature), data.begin(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
        return "not a PNG or SVG picture";
    if (data.compare(12, 4, "IHDR") != 0) return "a PNG without its header (IHDR) first";
    const auto side = [&](std::size_t at) {
        return std::uint32_t{byte(at)} << 24 | std::uint32_t{byte(at + 1)} << 16 |
               std::uint32_t{byte(at + 2)} << 8 | std::uint32_t{byte(at + 3)};
    };
    const std::uint32_t w = side(16), h = side(20);
    if (w == 0 || h == 0 || w > kMostSidePixels || h > kMostSidePixels)
        return "it is " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels; a picture may have at most " + std::to_string(kMostSidePixels) +
               " a side (the largest texture)";
    return "";
}

// Runs on the workers for SVGs: touches only its arguments, and SDL keeps its
// error message per thread.
int SpriteCache::Stretched(int w, int h) {
    return kStretchedBit | (w << 15) | h;
}

SpriteCache::Raster SpriteCache::Load(const std::string& data, bool vector, int bucket) {
    if (vector && (bucket & kStretchedBit)) {
        const int w = (bucket >> 15) & 0x7fff, h = bucket & 0x7fff;
        const std::string stretched = StretchedSvg(data, w, h);
        if (!stretched.empty()) {
            SDL_RWops* mem = OpenMemory(stretched);
            Raster raster{Surface(IMG_LoadSizedSVG_RW(mem, w, h)), {}};
            SDL_RWclose(mem);
            if (!raster.surface) raster.error = IMG_GetError();
            return raster;
        }
        // No viewBox to stretch: the square that covers the longer side.
        bucket = std::max(w, h);
    }
    SDL_RWops* mem = OpenMemory(data);
    // Asking for a square lets the rasteriser fit the picture's longest side to
    // the bucket and keep its proportions.
    Raster raster{Surface(vector ? IMG_LoadSizedSVG_RW(mem, bucket, bucket) : IMG_Load_RW(mem, 0)),
                  {}};
    SDL_RWclose(mem);
    if (!raster.surface) raster.error = IMG_GetError();
    return raster;
}

// The caller must have checked that the bucket has no texture yet, because an existing entry would
// be overwritten without being destroyed or taken off bytes_. A failure here marks the whole file
// as failed, not just this size.
SpriteTexture* SpriteCache::AddTexture(const std::string& path, File& file, int bucket,
                                       Raster raster) {
    if (!raster.surface) {
        Fail(path, file, raster.error);
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, raster.surface.get());
    const int w = raster.surface->w, h = raster.surface->h;
    raster.surface.reset();
    if (!texture) {
        Fail(path, file, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // Stretched rasters are only asked for once the proportions are known.
    if (file.aspect <= 0 && h > 0) file.aspect = static_cast<float>(w) / static_cast<float>(h);
    // Map nodes do not move, so the returned pointer holds until this very entry is erased. The
    // last use starts at 0, meaning not drawn; Get stamps it.
    SpriteTexture& entry = file.sizes[bucket];
    entry = {texture, w, h, 0};
    bytes_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
    return &entry;
}

SpriteTexture* SpriteCache::Rasterise(const std::string& path, File& file, int bucket) {
    return AddTexture(path, file, bucket, Load(*file.data, file.vector, bucket));
}

SpriteCache::Taken SpriteCache::TakePrefetched(const std::string& path, File& file) {
    // In the order asked for, so the picture's proportions come from the same
    // rasterisation as when Get makes them itself.
    while (!file.prefetched.empty()) {
        Prefetched& p = file.prefetched.front();
        if (frameWait_ >= 0 && file.heavy) {
            if (!waitStarted_) {
                waitStarted_ = true;
                waitEnds_ = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(frameWait_));
            }
            const auto until = file.slow ? std::chrono::steady_clock::now() : waitEnds_;
            if (p.raster.wait_until(until) != std::future_status::ready) {
                file.slow = true;
                return Taken::Waiting;
            }
        }
        Raster raster = p.raster.get();
        const int bucket = p.bucket;
        Forget(p);
        file.prefetched.erase(file.prefetched.begin());
        if (file.sizes.count(bucket)) continue;
        if (!AddTexture(path, file, bucket, std::move(raster))) return Taken::Failed;
    }
    file.slow = false;
    return Taken::All;
}

bool SpriteCache::Submit(File& file, int bucket, std::size_t preparedBytes) {
    const bool underWay = std::any_of(file.prefetched.begin(), file.prefetched.end(),
                                      [bucket](const Prefetched& p) { return p.bucket == bucket; });
    if (underWay || file.sizes.count(bucket)) return false;
    file.prefetched.push_back(
        {bucket, workers_->Submit([data = file.data, bucket] { return Load(*data, true, bucket); }),
         preparedBytes});
    preparedBytes_ += preparedBytes;
    return true;
}

void SpriteCache::Forget(Prefetched& prefetched) {
    preparedBytes_ -= prefetched.bytes;
    prefetched.bytes = 0;
}

bool SpriteCache::Prepare(const std::string& path) {
    if (!workers_) return false;
    auto it = files_.find(path);
    if (it == files_.end()) return false;
    File& file = it->second;
    if (file.failed || !file.data || !file.vector) return false;
    bool started = false;
    for (const Drawn& drawn : file.dropped)
        started = Submit(file, drawn.bucket, drawn.bytes) || started;
    return started;
}

SpriteTexture* SpriteCache::RasteriseOnWorker(const std::string& path, File& file, int bucket) {
    if (!workers_ || !file.heavy) return Rasterise(path, file, bucket);
    Submit(file, bucket);
    if (TakePrefetched(path, file) != Taken::All) return nullptr;
    auto found = file.sizes.find(bucket);
    return found != file.sizes.end() ? &found->second : nullptr;
}

int SpriteCache::BucketFor(const File& file, float wantW, float wantH) const {
    if (!file.vector) return 0;
    wantW = std::max(wantW, 1.0f);
    wantH = std::max(wantH, 1.0f);
    if (file.aspect > 0) {
        const float drawn = wantW / wantH;
        const float off = drawn > file.aspect ? drawn / file.aspect : file.aspect / drawn;
        if (off > kStretchedBeyond)
            return Stretched(std::min(Bucket(std::ceil(wantW)), maxTextureSize_),
                             std::min(Bucket(std::ceil(wantH)), maxTextureSize_));
    }
    // The longest side that covers the destination in both directions, for
    // the picture's own proportions (a stretched sprite needs more).
    float longest = std::max(wantW, wantH);
    if (file.aspect >= 1)
        longest = std::max(wantW, wantH * file.aspect);
    else if (file.aspect > 0)
        longest = std::max(wantH, wantW / file.aspect);
    return std::min(Bucket(std::ceil(longest)), maxTextureSize_);
}

bool SpriteCache::Prefetch(const std::string& path, float wantW, float wantH) {
    if (!workers_) return true;
    File& file = files_[path];
    if (file.failed) return true;
    if (!file.data && !ReadFile(path, file)) return true;
    if (!file.vector) return true;
    Submit(file, BucketFor(file, wantW, wantH));
    return file.prefetched.empty();
}

const SpriteTexture* SpriteCache::Get(const std::string& path, float wantW, float wantH,
                                      bool drawn) {
    File& file = files_[path];
    if (file.failed) return nullptr;
    if (!file.data && !ReadFile(path, file)) return nullptr;

    // What to make is settled on what was known before the prefetches land,
    // exactly as when they were asked for.
    const bool aspectKnown = file.aspect > 0;
    int bucket = BucketFor(file, wantW, wantH);
    // Left out of this frame while its pictures are on their way; nullptr for good once
    // the file failed.
    auto waiting = [&]() -> const SpriteTexture* {
        if (!file.failed) ++leftOut_;
        return nullptr;
    };
    if (!file.prefetched.empty()) {
        const Taken taken = TakePrefetched(path, file);
        if (taken == Taken::Failed) return nullptr;
        if (taken == Taken::Waiting) return waiting();
    }
    auto found = file.sizes.find(bucket);
    SpriteTexture* entry =
        found != file.sizes.end() ? &found->second : RasteriseOnWorker(path, file, bucket);
    if (!entry) return waiting();
    if (!aspectKnown && file.vector) {
        // The first rasterisation guessed the proportions from the destination.
        const int better = BucketFor(file, wantW, wantH);
        if (better > bucket) {
            bucket = better;
            found = file.sizes.find(bucket);
            entry =
                found != file.sizes.end() ? &found->second : RasteriseOnWorker(path, file, bucket);
            if (!entry) return waiting();
        }
    }
    if (drawn) entry->lastUsedFrame = frame_;
    return entry;
}

float SpriteCache::Aspect(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? 0 : it->second.aspect;
}

void SpriteCache::EndFrame() {
    leftOutLastFrame_ = leftOut_ > 0;
    leftOut_ = 0;
    waitStarted_ = false;
    for (auto& [path, file] : files_)
        for (auto it = file.sizes.begin(); it != file.sizes.end();) {
            if (it->second.lastUsedFrame == 0) {
                bytes_ -= static_cast<std::size_t>(it->second.width) *
                          static_cast<std::size_t>(it->second.height) * 4u;
                SDL_DestroyTexture(it->second.texture);
                it = file.sizes.erase(it);
            } else {
                ++it;
            }
        }
    if (bytes_ > budget_) {
        struct Candidate {
            std::uint64_t lastUsed;
            File* file;
            int bucket;
        };
        std::vector<Candidate> all;
        for (auto& [path, file] : files_)
            for (auto& [bucket, texture] : file.sizes)
                if (texture.lastUsedFrame < frame_)
                    all.push_back({texture.lastUsedFrame, &file, bucket});
        std::sort(all.begin(), all.end(),
                  [](const Candidate& a, const Candidate& b) { return a.lastUsed < b.lastUsed; });
        for (const Candidate& c : all) {
            if (bytes_ <= budget_ / 4 * 3) break;
            auto it = c.file->sizes.find(c.bucket);
            bytes_ -= static_cast<std::size_t>(it->second.width) *
                      static_cast<std::size_t>(it->second.height) * 4u;
            SDL_DestroyTexture(it->second.texture);
            c.file->sizes.erase(it);
        }
    }
    ++frame_;
}

void SpriteCache::DropTextures(File& file) {
    // What was drawn is what a later showing will ask for again; a size never drawn was
    // a guess.
    std::vector<Drawn> drawn;
    for (const auto& [bucket, texture] : file.sizes)
        if (texture.lastUsedFrame > 0)
            drawn.push_back({bucket, static_cast<std::size_t>(texture.width) *
                                         static_cast<std::size_t>(texture.height) * 4u});
    if (!drawn.empty()) file.dropped = std::move(drawn);
    for (auto& [bucket, texture] : file.sizes) {
        bytes_ -=
            static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) * 4u;
        SDL_DestroyTexture(texture.texture);
    }
    file.sizes.clear();
}

// Pending prefetches are kept, since their surfaces do not depend on a renderer.
void SpriteCache::Clear() {
    for (auto& [path, file] : files_)
        for (auto& [bucket, texture] : file.sizes) SDL_DestroyTexture(texture.texture);
    for (auto& [path, file] : files_) file.sizes.clear();
    bytes_ = 0;
}

std::size_t SpriteCache::TextureCount() const {
    std::size_t n = 0;
    for (const auto& [path, file] : files_) n += file.sizes.size();
    return n;
}

}  // namespace video
