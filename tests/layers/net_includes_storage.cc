// Must not compile: the HTTP client knows the network and the log, nothing of the game.
#include "platform/storage/Files.h"
