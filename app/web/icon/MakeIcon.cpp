// Draws one of the page's home-screen icons from the game's own art at build time: a
// square of the start screen's colour with a sprite (SVG) in the middle, rasterised by
// the same SVG reader the desktop game draws its sprites with, written as a PNG.
//
//   make-icon SPRITE.svg SIZE RRGGBB SHARE OUT.png
//
// SHARE is the part of the side the sprite's wider side takes (0.6: it stays inside the
// circle a launcher may cut a "maskable" icon to).

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "make-icon: %s\n", what.c_str());
    return 1;
}

bool ParseColour(const std::string& text, Uint8& r, Uint8& g, Uint8& b) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    r = static_cast<Uint8>(value >> 16);
    g = static_cast<Uint8>(value >> 8);
    b = static_cast<Uint8>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return Fail("usage: make-icon SPRITE.svg SIZE RRGGBB SHARE OUT.png");
    const std::string sprite = argv[1], out = argv[5];
    const int size = std::atoi(argv[2]);
    const double share = std::atof(argv[4]);
    Uint8 r = 0, g = 0, b = 0;
    if (size < 16 || size > 4096)
        return Fail(std::string("size ") + argv[2] + " is not 16 to 4096");
    if (!ParseColour(argv[3], r, g, b))
        return Fail(std::string("colour ") + argv[3] + " is not RRGGBB");
    if (!(share > 0 && share <= 1))
        return Fail(std::string("share ") + argv[4] + " is not in (0, 1]");

    // The sprite's own proportions first, then drawn at the size it takes.
    SDL_Surface* natural = IMG_Load(sprite.c_str());
    if (!natural) return Fail(sprite + ": " + IMG_GetError());
    const double wide = natural->w >= natural->h ? 1.0 : double(natural->w) / natural->h;
    const double tall = natural->h >= natural->w ? 1.0 : double(natural->h) / natural->w;
    const int w = static_cast<int>(size * share * wide + 0.5);
    const int h = static_cast<int>(size * share * tall + 0.5);
    SDL_FreeSurface(natural);
    SDL_RWops* file = SDL_RWFromFile(sprite.c_str(), "rb");
    if (!file) return Fail(sprite + ": " + SDL_GetError());
    SDL_Surface* art = IMG_LoadSizedSVG_RW(file, w, h);
    SDL_RWclose(file);
    if (!art) return Fail(sprite + ": " + IMG_GetError());

    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return Fail(std::string("no surface: ") + SDL_GetError());
    SDL_FillRect(icon, nullptr, SDL_MapRGBA(icon->format, r, g, b, 255));
    SDL_SetSurfaceBlendMode(art, SDL_BLENDMODE_BLEND);
    SDL_Rect at{(size - art->w) / 2, (size - art->h) / 2, art->w, art->h};
    const bool drawn = SDL_BlitSurface(art, nullptr, icon, &at) == 0;
    const bool saved = drawn && IMG_SavePNG(icon, out.c_str()) == 0;
    const std::string why = drawn ? IMG_GetError() : SDL_GetError();
    SDL_FreeSurface(art);
    SDL_FreeSurface(icon);
    if (!saved) return Fail(out + ": " + why);
    return 0;
}
