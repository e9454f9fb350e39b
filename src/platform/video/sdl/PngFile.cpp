/*
 * Encodes a surface to PNG in memory through a custom SDL stream, then hands the finished bytes to
 * the storage layer to be written atomically. Encoding comes first, so a failure there leaves the
 * target untouched.
 */
#include "platform/video/sdl/PngFile.h"

#include <SDL_image.h>

#include "platform/storage/Files.h"

namespace video {
namespace {

// SDL writes the PNG through callbacks; these append it to a string in memory.
bool EncodePng(SDL_Surface* surface, std::string& png) {
    SDL_RWops* out = SDL_AllocRW();
    if (!out) return false;
    out->type = SDL_RWOPS_UNKNOWN;
    // The stream only borrows the string, which must outlive it; here it does, as the stream is
    // closed before EncodePng returns.
    out->hidden.unknown.data1 = &png;
    out->size = [](SDL_RWops* rw) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
    };
    out->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
        const auto* text = static_cast<std::string*>(rw->hidden.unknown.data1);
        // Only asked where the end is: the encoder writes straight through.
        if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END))
            return static_cast<Sint64>(text->size());
        return SDL_SetError("a picture in memory is written in one go");
    };
    out->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    out->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        // SDL expects the number of objects written, not bytes; a smaller count would mean
        // failure.
        return count;
    };
    out->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    // The 1 gives the stream to SDL_image, which closes it and so runs the callback that frees it.
    return IMG_SavePNG_RW(surface, out, 1) == 0;
}

}  // namespace

bool WritePngFile(SDL_Surface& surface, const std::string& file, std::string& error) {
    std::string png;
    if (!EncodePng(&surface, png)) {
        error = std::string("cannot make the picture: ") + IMG_GetError();
        return false;
    }
    // Checked before writing; a non-empty answer describes what occupies the path and becomes part
    // of the message.
    if (const std::string what = storage::Files::WhatIsThere(file); !what.empty()) {
        error = "it is " + what + ", not a file";
        return false;
    }
    std::string written;
    if (!storage::Files::WriteTextAtomic(file, png, written)) {
        error = written;
        return false;
    }
    return true;
}

}  // namespace video
