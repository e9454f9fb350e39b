// Must not compile: the services sit below level play, which calls them.
#include "game/ItemManager.h"
