#pragma once
// One font of each weight, set to the pixel size asked for, and rendered strings by
// (text, pixel size, weight). A font opened at each size would cost a FreeType face
// and a glyph cache apiece, and labels that shrink to fit try many sizes; changing
// the size of one font gives the same glyphs, so widths are kept to make the changes
// rare. The font files are mapped, not read: only the pages of the glyphs drawn come
// into memory. Strings are rendered white and tinted when drawn, so a colour tween or
// a fade reuses one texture. Strings and widths unused for a couple of seconds are
// dropped, which keeps counters and timers that change every frame from piling up.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/video/TextLayout.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace video {

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUsedFrame = 0;
};

class TextCache final : public TextMeasurer {
  public:
    // `renderer` may be null until SetRenderer: fonts load and measure without
    // one, so they can be opened on another thread while the renderer is made.
    explicit TextCache(SDL_Renderer* renderer = nullptr);
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    void SetRenderer(SDL_Renderer* renderer) { renderer_ = renderer; }

    // Reads both font files; false and a message naming the file when one fails.
    bool LoadFonts(const std::string& regularPath, const std::string& boldPath, std::string& error);

    // nullptr for empty text or when the font cannot render it (warned once).
    const TextTexture* Get(const std::string& text, int px, bool bold);

    // Renders the string ahead of Get, which then only makes the texture; needs
    // no renderer, so it can run on another thread while nothing else uses the
    // cache. Renderings no frame asked for by the next EndFrame are dropped.
    void Prerender(const std::string& text, int px, bool bold);

    int Width(const std::string& text, int px, bool bold) override;
    FontMetrics Metrics(int px, bool bold) override;

    void EndFrame();
    void Clear();
    std::size_t TextureCount() const { return textures_.size(); }

  private:
    // A font file mapped into memory, read by FreeType from there.
    struct MappedFile {
        const void* data = nullptr;
        std::size_t size = 0;
        bool Map(const std::string& path);
        ~MappedFile();
    };
    struct MeasuredWidth {
        int width = 0;
        std::uint64_t lastUsedFrame = 0;
    };
    // The font of that weight at `px`; null when it cannot be opened or sized.
    TTF_Font* Font(int px, bool bold);
    void DropPrerendered();
    static std::string Key(const std::string& text, int px, bool bold);

    SDL_Renderer* renderer_;
    MappedFile fontFile_[2];  // regular, bold
    std::string fontPath_[2];
    TTF_Font* fonts_[2] = {nullptr, nullptr};
    int fontPx_[2] = {0, 0};  // the size each is set to
    std::map<std::pair<int, bool>, FontMetrics> metrics_;
    std::unordered_map<std::string, MeasuredWidth> widths_;
    std::unordered_map<std::string, TextTexture> textures_;
    std::unordered_map<std::string, SDL_Surface*> prerendered_;
    std::uint64_t frame_ = 1;
    bool warned_ = false;
};

}  // namespace video
