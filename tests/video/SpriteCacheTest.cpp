#include "platform/video/sdl/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "video/VideoTestSupport.h"

namespace video {
namespace {

using test::TempDir;

TEST(SpriteCacheBucket, RoundsUpToPowersOfTwoAndTheHalvesBetween) {
    const std::pair<float, int> cases[] = {{0, 16},    {1, 16},    {16, 16},   {16.5f, 24},
                                           {24, 24},   {25, 32},   {100, 128}, {129, 192},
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
        {&square_, 400, 100, 512, 512},  // stretched: covers the long side
        {&wide_, 300, 150, 384, 192},
        // Squeezed into a square, the picture must still cover the height:
        // 100 pixels tall at 2:1 is 200 wide.
        {&wide_, 100, 100, 256, 128},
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
    engine::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(cache_->Get(missing, 100, 100), nullptr);
        EXPECT_EQ(cache_->Get(garbage, 100, 100), nullptr);
        EXPECT_EQ(cache_->Get(garbage, 300, 300), nullptr);
        cache_->EndFrame();
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
    EXPECT_TRUE(log.ContainsAt(engine::LogLevel::Warning, missing));
    EXPECT_TRUE(log.ContainsAt(engine::LogLevel::Warning, garbage));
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

}  // namespace
}  // namespace video
