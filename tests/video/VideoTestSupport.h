/*
 * Gives tests the picture files they draw and a way to check the result. SVG text from the two
 * builders goes into a TempDir, which hands back the path to load; Image decodes a picture file
 * and yields single pixels, which Near compares with an expected colour, one that ToPixel can
 * derive from an RGBA. Files last only as long as their TempDir, so it must outlive whatever still
 * has to read them.
 */
#pragma once
// Shared by the video tests: a temporary folder per test, tiny SVG files, and
// reading pixels back from a screenshot.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/video/Renderer.h"

namespace video::test {

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        // Two random numbers keep tests running at the same time out of each other's folders.
        path_ = std::filesystem::temp_directory_path() /
                ("orderup-video-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code remove_all reports failure instead of throwing, which in a destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on its way to
        // the file before the path is returned.
        std::ofstream(path_ / name, std::ios::binary) << text;
        return File(name);
    }

  private:
    std::filesystem::path path_;
};

// Every SDL test draws without a display.
inline void UseOffscreenDriver() {
    // Must run before SDL's video starts, as the driver is chosen then; the 1 replaces a value
    // already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

struct Pixel {
    int r = 0, g = 0, b = 0;
};

inline bool Near(Pixel p, Pixel q, int tolerance = 10) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
           std::abs(p.b - q.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, Pixel p) {
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// Adding 0.5 before the cast rounds to nearest: 0.5 * 255 = 127.5 becomes 128. Alpha is dropped.
inline Pixel ToPixel(RGBA c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

// A PNG read back into memory.
class Image {
  public:
    explicit Image(const std::string& file) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            // At relies on this one layout, four bytes per pixel, whatever the file held.
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Image() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool Loaded() const { return surface_ != nullptr; }
    int Width() const { return surface_ ? surface_->w : 0; }
    int Height() const { return surface_ ? surface_->h : 0; }
    // Needs a loaded image and coordinates inside it; nothing is checked here. Pitch counts bytes,
    // hence the byte pointer for the row step.
    Pixel At(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        const Uint32 v = reinterpret_cast<const Uint32*>(row)[x];
        return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                static_cast<int>(v & 0xff)};
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

// A flat SVG square of one colour.
inline std::string SolidSvg(const std::string& fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 "
           "64\"><rect x=\"0\" y=\"0\" width=\"64\" height=\"64\" fill=\"" +
           fill + "\"/></svg>";
}

// Red on the left half, blue on the right, at the given size.
inline std::string TwoToneSvg(int width, int height) {
    const std::string w = std::to_string(width), h = std::to_string(height),
                      half = std::to_string(width / 2);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\"><rect x=\"0\" y=\"0\" width=\"" + half +
           "\" height=\"" + h + "\" fill=\"#ff0000\"/><rect x=\"" + half + "\" y=\"0\" width=\"" +
           half + "\" height=\"" + h + "\" fill=\"#0000ff\"/></svg>";
}

}  // namespace video::test
