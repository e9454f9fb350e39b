#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/video/sdl/SpriteCache.h"
#include "platform/video/sdl/WorkerPool.h"
#include "video/VideoTestSupport.h"

namespace video {
namespace {

using test::TempDir;

TEST(SpriteCacheBucket, RoundsUpToPowersOfTwoAndTheHalvesBetween) {
    const std::pair<float, int> cases[] = {{0, 16},    {1, 16},    {16, 16},    {16.5f, 24},
                                           {24, 24},   {25, 32},   {100, 128},  {129, 192},
                                           {400, 512}, {513, 768}, {1500, 1536}};
    for (const auto& [pixels, bucket] : cases)
        EXPECT_EQ(SpriteCache::Bucket(pixels), bucket) << pixels << " pixels";
}

// A software renderer drawing into a plain surface: no window or display needed.
class SpriteCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(target_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        cache_ = std::make_unique<SpriteCache>(renderer_, 4096);
        square_ = dir_.Write("square.svg", test::SolidSvg("#ffffff"));
        wide_ = dir_.Write("wide.svg", test::TwoToneSvg(200, 100));
    }
    void TearDown() override {
        cache_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (target_) SDL_FreeSurface(target_);
    }

    TempDir dir_;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SpriteCache> cache_;
    std::string square_, wide_;
};

TEST_F(SpriteCacheTest, RasterisesSvgNearTheDrawnSize) {
    struct Case {
        const std::string* file;
        float w, h;
        int texW, texH;
    };
    const Case cases[] = {
        {&square_, 400, 400, 512, 512},
        {&square_, 40, 40, 48, 48},
        // Stretched: each side to its own bucket, not a square over the long side.
        {&square_, 400, 100, 512, 128},
        {&wide_, 300, 150, 384, 192},
        {&wide_, 100, 100, 128, 128},
        // Near its own proportions, the picture still covers the box both ways:
        // 100 pixels tall at 2:1 is 200 wide.
        {&wide_, 180, 100, 256, 128},
    };
    for (const Case& c : cases) {
        const SpriteTexture* t = cache_->Get(*c.file, c.w, c.h);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, c.texW) << *c.file << " at " << c.w << "x" << c.h;
        EXPECT_EQ(t->height, c.texH) << *c.file << " at " << c.w << "x" << c.h;
    }
    EXPECT_FLOAT_EQ(cache_->Aspect(wide_), 2.0f);
}

TEST_F(SpriteCacheTest, ATweenThroughManySizesMakesFewTextures) {
    for (int px = 300; px <= 400; ++px) ASSERT_NE(cache_->Get(square_, px, px), nullptr);
    EXPECT_EQ(cache_->TextureCount(), 2u);  // 384 and 512
}

// A picture fitted into its rect is first rasterised at a guess of its proportions;
// what was made only to learn them goes at the end of the frame, what was drawn stays.
TEST_F(SpriteCacheTest, ATextureMadeOnlyToLearnTheProportionsGoesAtTheFramesEnd) {
    const SpriteTexture* learnt = cache_->Get(wide_, 300, 300, false);
    ASSERT_NE(learnt, nullptr);
    ASSERT_FLOAT_EQ(cache_->Aspect(wide_), 2.0f);
    const SpriteTexture* fitted = cache_->Get(wide_, 300, 150);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->width, 384);
    EXPECT_GT(cache_->TextureCount(), 1u);
    cache_->EndFrame();
    EXPECT_EQ(cache_->TextureCount(), 1u);
    EXPECT_EQ(cache_->TextureBytes(), 384u * 192u * 4u);
    // Still there a frame later, undrawn: only what was never drawn goes.
    cache_->EndFrame();
    EXPECT_EQ(cache_->TextureCount(), 1u);
}

TEST_F(SpriteCacheTest, BitmapsLoadOnceAtTheirOwnSize) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xff00ff00u);
    const std::string png = dir_.File("green.png");
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
    SDL_FreeSurface(s);
    for (float px : {50.0f, 400.0f}) {
        const SpriteTexture* t = cache_->Get(png, px, px);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 20);
        EXPECT_EQ(t->height, 10);
    }
    EXPECT_EQ(cache_->TextureCount(), 1u);
}

TEST_F(SpriteCacheTest, BrokenFilesWarnOncePerFile) {
    const std::string missing = dir_.File("missing.svg");
    const std::string garbage = dir_.Write("garbage.png", "this is not a picture");
    core::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(cache_->Get(missing, 100, 100), nullptr);
        EXPECT_EQ(cache_->Get(garbage, 100, 100), nullptr);
        EXPECT_EQ(cache_->Get(garbage, 300, 300), nullptr);
        cache_->EndFrame();
    }
    EXPECT_EQ(log.Count(core::LogLevel::Warning), 2);
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Warning, missing));
    EXPECT_TRUE(log.ContainsAt(core::LogLevel::Warning, garbage));
}

// Each is refused before it costs the memory or the time it asks for, with one warning
// naming the file and why; its place stays empty.
TEST_F(SpriteCacheTest, APictureNoTextureCouldHoldIsRefusedBeforeItIsDecodedOrRead) {
    // A PNG's signature and header only: the sizes are all the decoder reads first.
    auto pngHeader = [](std::uint32_t w, std::uint32_t h) {
        std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (const std::uint32_t side : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(side >> shift);
        return bytes + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    };
    const std::string fifo = dir_.File("fifo.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string huge = dir_.File("huge.png");
    std::filesystem::resize_file(dir_.Write("huge.png", pngHeader(64, 64)), 300u << 20);
    struct Case {
        const char* name;
        std::string path;
        std::string said;
    };
    const std::vector<Case> cases = {
        // 4.6 MB on disk asked libpng for 4.8 GB, and the game died in it (SIGSEGV).
        {"40000 x 40000", dir_.Write("vast.png", pngHeader(40000, 40000)),
         "it is 40000 x 40000 pixels; a picture may have at most 4096 a side"},
        {"one side too long", dir_.Write("tall.png", pngHeader(16, 4097)),
         "it is 16 x 4097 pixels"},
        {"no pixels", dir_.Write("none.png", pngHeader(0, 16)), "it is 0 x 16 pixels"},
        // It used to be read whole (300 MB) before the decoder saw it.
        {"300 MB", huge, "larger than 16777216 bytes"},
        {"a FIFO", fifo, "not a regular file"},
        {"another kind of file", dir_.Write("text.png", "GIF89a and the rest"),
         "not a PNG or SVG picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::LogCapture log;
        EXPECT_EQ(cache_->Get(c.path, 100, 100), nullptr);
        EXPECT_EQ(cache_->Get(c.path, 100, 100), nullptr);
        EXPECT_EQ(log.Count(core::LogLevel::Warning), 1);
        EXPECT_TRUE(log.ContainsAt(core::LogLevel::Warning, "cannot load sprite " + c.path));
        EXPECT_TRUE(log.ContainsAt(core::LogLevel::Warning, c.said)) << c.said;
    }
    // A picture of the largest size still loads.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4096, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    const std::string widest = dir_.File("widest.png");
    ASSERT_EQ(IMG_SavePNG(s, widest.c_str()), 0);
    SDL_FreeSurface(s);
    const SpriteTexture* loaded = cache_->Get(widest, 100, 100);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->width, 4096);
}

TEST_F(SpriteCacheTest, OverBudgetDropsTheLeastRecentlyUsed) {
    cache_->SetBudgetBytes(1500u * 1024);
    ASSERT_NE(cache_->Get(square_, 400, 400), nullptr);  // 512^2: 1 MiB
    cache_->EndFrame();
    ASSERT_NE(cache_->Get(square_, 300, 300), nullptr);  // 384^2
    ASSERT_NE(cache_->Get(square_, 200, 200), nullptr);  // 256^2
    cache_->EndFrame();
    // The big one went; the two drawn last frame stay.
    EXPECT_EQ(cache_->TextureCount(), 2u);
    EXPECT_LE(cache_->TextureBytes(), 1500u * 1024);
    // And comes back when drawn again.
    const SpriteTexture* again = cache_->Get(square_, 400, 400);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width, 512);
}

// Prefetching is only a head start: every draw must get the texture it gets
// without it, and the cache must end up holding the same ones.
TEST_F(SpriteCacheTest, PrefetchedSpritesComeOutAsIfDrawnDirectly) {
    struct Request {
        const std::string* file;
        float w, h;
    };
    // In drawing order; the wide picture is first seen at a square destination,
    // so its proportions come from that first rasterisation.
    const Request frame[] = {{&wide_, 100, 100},   {&square_, 40, 40}, {&wide_, 300, 150},
                             {&square_, 400, 400}, {&wide_, 100, 100}, {&square_, 40, 40}};
    struct Seen {
        int w, h;
        bool operator==(const Seen&) const = default;
    };
    auto draw = [&](SpriteCache& cache) {
        std::vector<Seen> seen;
        for (const Request& r : frame) {
            const SpriteTexture* t = cache.Get(*r.file, r.w, r.h);
            seen.push_back(t ? Seen{t->width, t->height} : Seen{0, 0});
        }
        return seen;
    };
    const std::vector<Seen> direct = draw(*cache_);
    const std::size_t directCount = cache_->TextureCount();

    WorkerPool workers(2);
    SpriteCache prefetching(renderer_, 4096, &workers);
    for (const Request& r : frame) prefetching.Prefetch(*r.file, r.w, r.h);
    const std::vector<Seen> prefetched = draw(prefetching);
    for (std::size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(prefetched[i].w, direct[i].w) << "request " << i;
        EXPECT_EQ(prefetched[i].h, direct[i].h) << "request " << i;
    }
    EXPECT_EQ(prefetching.TextureCount(), directCount);
    EXPECT_FLOAT_EQ(prefetching.Aspect(wide_), cache_->Aspect(wide_));
}

TEST_F(SpriteCacheTest, PrefetchSaysWhenGetWouldWaitForAWorker) {
    WorkerPool workers(1);
    SpriteCache cache(renderer_, 4096, &workers);
    EXPECT_FALSE(cache.Prefetch(square_, 100, 100));  // rasterising now
    EXPECT_FALSE(cache.Prefetch(square_, 100, 100));  // still under way
    ASSERT_NE(cache.Get(square_, 100, 100), nullptr);
    EXPECT_TRUE(cache.Prefetch(square_, 100, 100));   // there already
    EXPECT_FALSE(cache.Prefetch(square_, 400, 400));  // a new size
    ASSERT_NE(cache.Get(square_, 400, 400), nullptr);
    EXPECT_EQ(cache.TextureCount(), 2u);

    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    const std::string png = dir_.File("bitmap.png");
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
    SDL_FreeSurface(s);
    EXPECT_TRUE(cache.Prefetch(png, 100, 100));  // bitmaps load when drawn
    EXPECT_NE(cache.Get(png, 100, 100), nullptr);
}

// A picture let go with its scene is made again on the workers at the sizes it was drawn at
// (never at a size only guessed), so the next showing takes the raster ready; what was made
// ready goes with the next scene that lets it go.
TEST_F(SpriteCacheTest, APictureLetGoIsMadeReadyAgainAtTheSizesItWasDrawn) {
    WorkerPool workers(2);
    SpriteCache cache(renderer_, 4096, &workers);
    const auto none = [](const std::string&) { return false; };
    ASSERT_NE(cache.Get(wide_, 300, 150), nullptr);  // 384 x 192
    ASSERT_NE(cache.Get(square_, 40, 40, false), nullptr);
    cache.EndFrame();
    EXPECT_FALSE(cache.Prepare(square_)) << "never drawn: nothing to make again";
    cache.ReleaseUnless(none);
    EXPECT_EQ(cache.TextureCount(), 0u);

    EXPECT_TRUE(cache.Prepare(wide_));
    EXPECT_FALSE(cache.Prepare(wide_)) << "under way already";
    EXPECT_EQ(cache.PreparedBytes(), 384u * 192u * 4u);
    EXPECT_FALSE(cache.Prefetch(wide_, 300, 150)) << "the showing takes the prepared raster";
    const SpriteTexture* again = cache.Get(wide_, 300, 150);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width, 384);
    EXPECT_EQ(again->height, 192);
    EXPECT_EQ(cache.TextureCount(), 1u);
    EXPECT_EQ(cache.PreparedBytes(), 0u);

    cache.EndFrame();
    cache.ReleaseUnless(none);
    ASSERT_TRUE(cache.Prepare(wide_));
    cache.ReleaseUnless(none);
    EXPECT_EQ(cache.PreparedBytes(), 0u);
    EXPECT_EQ(cache.TextureCount(), 0u);
}

// A picture whose rasterisation takes long (an SVG of 60,000 paths takes seconds) is left out
// of the frame once the frame's wait is over, and comes in a later frame: the frame is not
// held for it. Here the only worker is busy until the test lets it go.
TEST_F(SpriteCacheTest, APictureNotMadeWithinTheFramesWaitIsLeftOutAndComesLater) {
    WorkerPool workers(1);
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    // Before frames stopped waiting, Get would wait for the worker for good; the guard
    // lets it go after a while so that such a build fails instead of hanging.
    std::thread guard([&, released] {
        if (released.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            letGo.set_value();
    });
    auto busy = workers.Submit([released] { released.wait(); });
    // Heavy by their size: what a picture of many paths weighs.
    const std::string padding = "<!--" + std::string(SpriteCache::kHeavySvgBytes, ' ') + "-->";
    const std::string heavySquare =
        dir_.Write("heavy-square.svg", test::SolidSvg("#ffffff") + padding);
    const std::string heavyWide =
        dir_.Write("heavy-wide.svg", test::TwoToneSvg(200, 100) + padding);
    SpriteCache cache(renderer_, 4096, &workers);
    cache.SetFrameWait(0);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(cache.Prefetch(heavySquare, 100, 100));
        EXPECT_EQ(cache.Get(heavySquare, 100, 100), nullptr);
        EXPECT_EQ(cache.Get(heavyWide, 100, 50), nullptr)
            << "a picture not prefetched goes to the worker too";
        EXPECT_EQ(cache.LeftOut(), 2);
        cache.EndFrame();
        EXPECT_TRUE(cache.LeftOutLastFrame());
    }
    if (released.wait_for(std::chrono::seconds(0)) != std::future_status::ready) letGo.set_value();
    guard.join();
    busy.get();
    // A light picture is waited for, whatever the frame's wait: frames come out the same.
    ASSERT_NE(cache.Get(square_, 100, 100), nullptr);
    // Made now: with no limit the frame waits for what is under way, and has it.
    cache.SetFrameWait(-1);
    const SpriteTexture* square = cache.Get(heavySquare, 100, 100);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->width, 128);
    ASSERT_NE(cache.Get(heavyWide, 100, 50), nullptr);
    EXPECT_EQ(cache.LeftOut(), 0);
    cache.EndFrame();
    EXPECT_FALSE(cache.LeftOutLastFrame());
}

TEST_F(SpriteCacheTest, PrefetchedBrokenFilesStillWarnOncePerFile) {
    std::vector<std::string> broken = {dir_.File("missing.svg")};
#if !defined(__SANITIZE_ADDRESS__)
    // An SVG that does not parse fails on the worker. SDL_image leaks the empty
    // picture there, on a thread the leak checker cannot be told to overlook.
    broken.push_back(dir_.Write("broken.svg", "<svg"));
#endif
    WorkerPool workers(2);
    SpriteCache cache(renderer_, 4096, &workers);
    core::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        for (const std::string& file : broken) cache.Prefetch(file, 100, 100);
        for (const std::string& file : broken)
            EXPECT_EQ(cache.Get(file, 100, 100), nullptr) << file;
        cache.EndFrame();
    }
    EXPECT_EQ(log.Count(core::LogLevel::Warning), static_cast<int>(broken.size()));
    for (const std::string& file : broken)
        EXPECT_TRUE(log.ContainsAt(core::LogLevel::Warning, file)) << file;
}

}  // namespace
}  // namespace video
