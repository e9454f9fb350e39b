#pragma once
// A picture of the window written as a PNG file: whole or not at all (through a temporary
// file), so that a full disk never leaves a picture cut short behind a reported success,
// and never into something that is no file (a FIFO would hold the game until someone
// read it).

#include <SDL.h>

#include <string>

namespace video {

// False and the reason in `error` (without the file's name) when it cannot be written.
bool WritePngFile(SDL_Surface& surface, const std::string& file, std::string& error);

}  // namespace video
