// The bare SDL program plus what any game that draws pictures and words pays for:
// SDL_image and SDL_ttf started, one SVG sprite rasterised and one line of text
// rendered, both drawn into the first frame, which is presented before it exits.
// The game's start-up to its first frame is held against this one's.
//
// With SECONDS, it is also the yardstick of the game's CPU in play: it then draws
// the same frame again at 60 frames a second for that long, on the processor's own
// clock as the game paces itself without vsync, and writes "span" to stdout where
// the second second starts and where it ends, so the span leaves out start-up.
//
//   baseline_sdl_media SPRITE.svg FONT.ttf [SECONDS]

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Returns 1 after printing, so a caller can report a failed step and end with the exit status in a
// single return statement.
int Fail(const char* what, const char* why) {
    std::fprintf(stderr, "baseline_sdl_media: %s: %s\n", what, why);
    return 1;
}

// Draws the frame every 1/60 s for `seconds` after a second of settling in.
void Redraw(SDL_Renderer* renderer, SDL_Texture* sprite, const SDL_Rect& spriteRect,
            SDL_Texture* line, const SDL_Rect& lineRect, double seconds) {
    const Uint64 hz = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    const Uint64 frame = hz / 60;
    const Uint64 spanStart = start + hz, spanEnd = spanStart + static_cast<Uint64>(seconds * hz);
    bool started = false;
    for (Uint64 next = start + frame;; next += frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_SetRenderDrawColor(renderer, 26, 20, 18, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, sprite, nullptr, &spriteRect);
        SDL_RenderCopy(renderer, line, nullptr, &lineRect);
        SDL_RenderPresent(renderer);
        const Uint64 now = SDL_GetPerformanceCounter();
        if (!started && now >= spanStart) {
            std::printf("span\n");
            std::fflush(stdout);
            started = true;
        }
        if (now >= spanEnd) break;
        if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000 / hz));
    }
    std::printf("span\n");
    std::fflush(stdout);
}

int Run(const char* spritePath, const char* fontPath, double seconds) {
    SDL_Window* window =
        SDL_CreateWindow("Order Up", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return Fail("cannot open a window", SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) return Fail("cannot create a renderer", SDL_GetError());

    SDL_RWops* file = SDL_RWFromFile(spritePath, "rb");
    SDL_Surface* sprite = file ? IMG_LoadSizedSVG_RW(file, 256, 256) : nullptr;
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
    if (seconds > 0) Redraw(renderer, spriteTexture, spriteRect, lineTexture, lineRect, seconds);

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
    const double seconds = argc == 4 ? std::atof(argv[3]) : 0;
    if ((argc != 3 && argc != 4) || (argc == 4 && seconds <= 0)) {
        std::fprintf(stderr, "usage: baseline_sdl_media SPRITE.svg FONT.ttf [SECONDS]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("cannot start SDL", SDL_GetError());
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        SDL_Quit();
        return Fail("cannot start SDL_image", IMG_GetError());
    }
    if (TTF_Init() != 0) {
        IMG_Quit();
        SDL_Quit();
        return Fail("cannot start SDL_ttf", TTF_GetError());
    }
    const int status = Run(argv[1], argv[2], seconds);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return status;
}
