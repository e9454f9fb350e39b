// Must not compile: the reward panel stands beside level play and needs none of it.
#include "game/UIManager.h"
