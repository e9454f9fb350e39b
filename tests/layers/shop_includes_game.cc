// Must not compile: the shops stand beside level play; their coin labels refresh through
// the wallet's own interface.
#include "game/UIManager.h"
