// The pictures the game ships. A picture of one colour all over would be rasterised at
// the size it is drawn, up to a whole screen's texture, for what a flat rectangle
// (scenes::kit::AddFlat) draws without any.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

bool OneColour(const SDL_Surface& surface) {
    const auto* first = static_cast<const uint8_t*>(surface.pixels);
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = first + static_cast<ptrdiff_t>(y) * surface.pitch;
        for (int x = 0; x < surface.w; ++x)
            if (std::memcmp(row + x * 4, first, 4) != 0) return false;
    }
    return true;
}

TEST(SpriteFiles, NoShippedPictureIsOneColourAllOver) {
    const std::filesystem::path sprites =
        std::filesystem::path(ORDERUP_SOURCE_DIR) / "assets" / "sprites";
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sprites)) {
        if (entry.path().extension() != ".svg") continue;
        ++pictures;
        SDL_RWops* file = SDL_RWFromFile(entry.path().c_str(), "rb");
        ASSERT_NE(file, nullptr) << entry.path();
        SDL_Surface* raster = IMG_LoadSizedSVG_RW(file, 64, 64);
        SDL_RWclose(file);
        ASSERT_NE(raster, nullptr) << entry.path() << ": " << IMG_GetError();
        ASSERT_EQ(raster->format->BytesPerPixel, 4) << entry.path();
        EXPECT_FALSE(OneColour(*raster))
            << entry.path() << " is one colour: draw it as a flat rectangle";
        SDL_FreeSurface(raster);
    }
    EXPECT_GT(pictures, 0) << "no pictures found under " << sprites;
}

}  // namespace
