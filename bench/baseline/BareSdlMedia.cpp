// The bare SDL program plus what any game that draws pictures and words pays for:
// SDL_image and SDL_ttf started, one SVG sprite rasterised and one line of text
// rendered, both drawn into the first frame, which is presented before it exits.
// The game's start-up to its first frame is held against this one's.
//
//   baseline_sdl_media SPRITE.svg FONT.ttf

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>

namespace {

// Returns 1 after printing, so a caller can report a failed step and end with the exit status in a
// single return statement.
int Fail(const char* what, const char* why) {
    std::fprintf(stderr, "baseline_sdl_media: %s: %s\n", what, why);
    return 1;
}

// Gives back the exit status for main. SDL, SDL_image and SDL_ttf must already be started, and
// main shuts them down once this has returned.
int Run(const char* spritePath, const char* fontPath) {
    SDL_Window* window =
        SDL_CreateWindow("Order Up", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return Fail("cannot open a window", SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    // A machine without a hardware renderer still gets a frame: the second attempt asks for
    // software and drops vsync.
    if (!renderer)
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) return Fail("cannot create a renderer", SDL_GetError());

    SDL_RWops* file = SDL_RWFromFile(spritePath, "rb");
    SDL_Surface* sprite = file ? IMG_LoadSizedSVG_RW(file, 256, 256) : nullptr;
    // The SVG loader leaves the stream open, so it is closed here whether or not rasterising
    // worked. A file that did not open also leaves sprite null, and the check below covers both
    // cases.
    if (file) SDL_RWclose(file);
    if (!sprite) return Fail(spritePath, IMG_GetError());
    TTF_Font* font = TTF_OpenFont(fontPath, 32);
    if (!font) return Fail(fontPath, TTF_GetError());
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, "Order Up", SDL_Color{255, 255, 255, 255});
    if (!line) return Fail("cannot render a line of text", TTF_GetError());

    SDL_Texture* spriteTexture = SDL_CreateTextureFromSurface(renderer, sprite);
    SDL_Texture* lineTexture = SDL_CreateTextureFromSurface(renderer, line);
    if (!spriteTexture || !lineTexture) return Fail("cannot make a texture", SDL_GetError());
    SDL_SetRenderDrawColor(renderer, 26, 20, 18, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect spriteRect{142, 300, sprite->w, sprite->h};
    const SDL_Rect lineRect{(540 - line->w) / 2, 600, line->w, line->h};
    SDL_RenderCopy(renderer, spriteTexture, nullptr, &spriteRect);
    SDL_RenderCopy(renderer, lineTexture, nullptr, &lineRect);
    SDL_RenderPresent(renderer);

    // Textures go before the renderer that owns them, and the font is closed before main calls
    // TTF_Quit.
    SDL_DestroyTexture(lineTexture);
    SDL_DestroyTexture(spriteTexture);
    SDL_FreeSurface(line);
    SDL_FreeSurface(sprite);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: baseline_sdl_media SPRITE.svg FONT.ttf\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("cannot start SDL", SDL_GetError());
    // IMG_Init returns a mask of the formats that are ready, not zero for success, so the PNG bit
    // is what gets tested.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        SDL_Quit();
        return Fail("cannot start SDL_image", IMG_GetError());
    }
    if (TTF_Init() != 0) {
        IMG_Quit();
        SDL_Quit();
        return Fail("cannot start SDL_ttf", TTF_GetError());
    }
    // The status is kept while the libraries stop in the reverse order of their start.
    const int status = Run(argv[1], argv[2]);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return status;
}
