#include "platform/video/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace video {
namespace {

constexpr int kMaxPx = 1024;
constexpr std::uint64_t kKeepFrames = 120;

bool ReadAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !out.empty();
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextCache::~TextCache() {
    Clear();
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

bool TextCache::LoadFonts(const std::string& regularPath, const std::string& boldPath,
                          std::string& error) {
    const std::string* paths[2] = {&regularPath, &boldPath};
    for (int i = 0; i < 2; ++i) {
        fontPath_[i] = *paths[i];
        if (!ReadAll(fontPath_[i], fontData_[i])) {
            error = "cannot read font file " + fontPath_[i] +
                    " (Debian: install fonts-dejavu-core, or point the font path elsewhere)";
            return false;
        }
        if (!Font(32, i == 1)) {
            error = "cannot use font file " + fontPath_[i] + ": " + TTF_GetError();
            return false;
        }
    }
    return true;
}

TTF_Font* TextCache::Font(int px, bool bold) {
    px = std::clamp(px, 1, kMaxPx);
    const auto key = std::make_pair(px, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const std::string& data = fontData_[bold ? 1 : 0];
    if (data.empty()) return nullptr;
    // The buffer outlives every font made from it; FreeType reads from it lazily.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    TTF_Font* font = TTF_OpenFontRW(rw, 1, px);
    if (!font) return nullptr;
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_[key] = font;
    metrics_[key] = {TTF_FontAscent(font), TTF_FontHeight(font), TTF_FontLineSkip(font)};
    return font;
}

std::string TextCache::Key(const std::string& text, int px, bool bold) {
    std::string key = text;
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
    auto it = textures_.find(Key(text, px, bold));
    if (it != textures_.end()) return it->second.width;
    TTF_Font* font = Font(px, bold);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

FontMetrics TextCache::Metrics(int px, bool bold) {
    px = std::clamp(px, 1, kMaxPx);
    if (!Font(px, bold)) return {px, px, px};
    return metrics_[std::make_pair(px, bold)];
}

void TextCache::EndFrame() {
    DropPrerendered();
    if (frame_ % 60 == 0) {
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (it->second.lastUsedFrame + kKeepFrames < frame_) {
                SDL_DestroyTexture(it->second.texture);
                it = textures_.erase(it);
            } else {
                ++it;
            }
        }
    }
    ++frame_;
}

void TextCache::Clear() {
    for (auto& [key, entry] : textures_) SDL_DestroyTexture(entry.texture);
    textures_.clear();
    DropPrerendered();
}

void TextCache::DropPrerendered() {
    for (auto& [key, surface] : prerendered_) SDL_FreeSurface(surface);
    prerendered_.clear();
}

}  // namespace video
