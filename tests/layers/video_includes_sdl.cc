// Must not compile: the backend-neutral drawing code knows no backend.
#include "platform/video/sdl/SdlRenderer.h"
