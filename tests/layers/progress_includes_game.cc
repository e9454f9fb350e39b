// Must not compile: progress sits below level play.
#include "game/UIManager.h"
