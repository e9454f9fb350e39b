/*
 * Turns strings into SDL textures and answers size questions about them, keeping the results for
 * reuse. Get looks for a finished texture, then for a surface left by Prerender, and only then
 * asks Font for a sized font and renders. Width and Metrics try their caches first, because a miss
 * may resize the one font of that weight. Textures and widths are stamped from one frame counter,
 * so EndFrame has to be called once a frame: it advances the counter, frees leftover surfaces and
 * sweeps out old entries. Until LoadFonts has mapped a file, Font returns null for its weight.
 */
#include "platform/video/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/core/Log.h"

namespace video {
namespace {

// Sizes are clamped to 1..1024 before a key is built, so a request for 5000 px shares the entry of
// 1024 px.
constexpr int kMaxPx = 1024;
constexpr std::uint64_t kKeepFrames = 120;

}  // namespace

bool TextCache::MappedFile::Map(const std::string& path) {
    if (data) ::munmap(const_cast<void*>(data), size);
    data = nullptr;
    size = 0;
    // Non-blocking, and only a regular file is mapped: a FIFO in the font's place would
    // hold the first frame for good.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    void* mapped = MAP_FAILED;
    // An empty file is refused too, as mmap fails for a length of zero. The mapping outlasts the
    // descriptor, which is closed either way.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        mapped =
            ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) return false;
    data = mapped;
    size = static_cast<std::size_t>(info.st_size);
    return true;
}

TextCache::MappedFile::~MappedFile() {
    if (data) ::munmap(const_cast<void*>(data), size);
}

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextCache::~TextCache() {
    Clear();
    // Closed in the body because the mapped files are members, unmapped only after it has run; the
    // fonts still read from them until here.
    for (TTF_Font* font : fonts_)
        if (font) TTF_CloseFont(font);
}

bool TextCache::LoadFonts(const std::string& regularPath, const std::string& boldPath,
                          std::string& error) {
    const std::string* paths[2] = {&regularPath, &boldPath};
    for (int i = 0; i < 2; ++i) {
        fontPath_[i] = *paths[i];
        if (!fontFile_[i].Map(fontPath_[i])) {
            error = "cannot read font file " + fontPath_[i] +
                    " (Debian: install fonts-dejavu-core, or point the font path elsewhere)";
            return false;
        }
        // Opening at 32 px makes a file that is not a usable font fail here, with a message,
        // instead of at the first string. Later sizes reuse this font.
        if (!Font(32, i == 1)) {
            error = "cannot use font file " + fontPath_[i] + ": " + TTF_GetError();
            return false;
        }
    }
    return true;
}

TTF_Font* TextCache::Font(int px, bool bold) {
    px = std::clamp(px, 1, kMaxPx);
    const int weight = bold ? 1 : 0;
    TTF_Font*& font = fonts_[weight];
    if (!font) {
        const MappedFile& file = fontFile_[weight];
        if (!file.data) return nullptr;
        // The mapping outlives the font; FreeType reads from it lazily.
        SDL_RWops* rw = SDL_RWFromConstMem(file.data, static_cast<int>(file.size));
        // The 1 gives rw to SDL_ttf, which frees it with the font or when opening fails. The
        // mapped bytes themselves stay with MappedFile.
        font = TTF_OpenFontRW(rw, 1, px);
        if (!font) return nullptr;
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        fontPx_[weight] = px;
    } else if (fontPx_[weight] != px) {
        // fontPx_ follows only a successful resize, so after a failure the next call tries again.
        if (TTF_SetFontSize(font, px) != 0) return nullptr;
        fontPx_[weight] = px;
    }
    const auto key = std::make_pair(px, bold);
    // Taken while the font stands at px, so Metrics can answer for this size later without a
    // resize.
    if (!metrics_.count(key))
        metrics_[key] = {TTF_FontAscent(font), TTF_FontHeight(font), TTF_FontLineSkip(font)};
    return font;
}

std::string TextCache::Key(const std::string& text, int px, bool bold) {
    std::string key = text;
    // The separator keeps text ending in digits apart from the size: without it "Level 1" at 2 px
    // and "Level " at 12 px would both give "Level 12r".
    key += '\x1f';
    key += std::to_string(px);
    key += bold ? 'b' : 'r';
    return key;
}

const TextTexture* TextCache::Get(const std::string& text, int px, bool bold) {
    if (text.empty()) return nullptr;
    px = std::clamp(px, 1, kMaxPx);
    const std::string key = Key(text, px, bold);
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second.lastUsedFrame = frame_;
        return &it->second;
    }
    SDL_Surface* surface = nullptr;
    // The surface leaves the map here, so Get alone owns it and frees it whether or not a texture
    // comes of it.
    if (auto ready = prerendered_.find(key); ready != prerendered_.end()) {
        surface = ready->second;
        prerendered_.erase(ready);
    } else {
        TTF_Font* font = Font(px, bold);
        if (!font) return nullptr;
        surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    }
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    if (!texture) {
        // One warning for the life of the cache, whatever the string; a label that fails would
        // otherwise log on every frame.
        if (!warned_) {
            warned_ = true;
            core::Log::Warningf("video: cannot render text \"{}\" at {} px with {}: {}", text, px,
                                fontPath_[bold ? 1 : 0], SDL_GetError());
        }
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // References into an unordered_map survive later insertions, so the returned pointer holds
    // until EndFrame or Clear drops the entry.
    TextTexture& entry = textures_[key];
    entry = {texture, surface->w, surface->h, frame_};
    SDL_FreeSurface(surface);
    return &entry;
}

void TextCache::Prerender(const std::string& text, int px, bool bold) {
    if (text.empty()) return;
    px = std::clamp(px, 1, kMaxPx);
    std::string key = Key(text, px, bold);
    if (textures_.count(key) || prerendered_.count(key)) return;
    TTF_Font* font = Font(px, bold);
    // A failure is left to Get, which warns about it.
    SDL_Surface* surface =
        font ? TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if (surface) prerendered_.emplace(std::move(key), surface);
}

int TextCache::Width(const std::string& text, int px, bool bold) {
    if (text.empty()) return 0;
    px = std::clamp(px, 1, kMaxPx);
    std::string key = Key(text, px, bold);
    // A finished texture knows its width, so no font is resized. Its age is left alone: only Get
    // renews it.
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.width;
    if (auto it = widths_.find(key); it != widths_.end()) {
        it->second.lastUsedFrame = frame_;
        return it->second.width;
    }
    TTF_Font* font = Font(px, bold);
    int w = 0, h = 0;
    // A failure gives 0 and is not stored, so the next call measures again.
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    widths_.emplace(std::move(key), MeasuredWidth{w, frame_});
    return w;
}

FontMetrics TextCache::Metrics(int px, bool bold) {
    px = std::clamp(px, 1, kMaxPx);
    if (auto it = metrics_.find(std::make_pair(px, bold)); it != metrics_.end()) return it->second;
    if (!Font(px, bold)) return {px, px, px};
    // Font has just filled this entry, so the lookup does not create an empty one.
    return metrics_[std::make_pair(px, bold)];
}

void TextCache::EndFrame() {
    DropPrerendered();
    if (frame_ % 60 == 0) {
        for (auto it = textures_.begin(); it != textures_.end();) {
            // With a sweep every 60 frames, a string last used in frame 59 goes at frame 180 (59 +
            // 120 < 180), while one from frame 60 stays until 240.
            if (it->second.lastUsedFrame + kKeepFrames < frame_) {
                SDL_DestroyTexture(it->second.texture);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(widths_, [this](const auto& entry) {
            return entry.second.lastUsedFrame + kKeepFrames < frame_;
        });
    }
    ++frame_;
}

void TextCache::Clear() {
    // SDL destroys a renderer's textures along with it, so this must run while the renderer still
    // exists. Widths and metrics do not depend on it and are kept.
    for (auto& [key, entry] : textures_) SDL_DestroyTexture(entry.texture);
    textures_.clear();
    DropPrerendered();
}

void TextCache::DropPrerendered() {
    for (auto& [key, surface] : prerendered_) SDL_FreeSurface(surface);
    prerendered_.clear();
}

}  // namespace video
