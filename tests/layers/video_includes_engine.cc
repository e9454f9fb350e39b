// Must not compile: drawing sits beside the engine, on the core only (the window module
// is made of it and carries no engine of its own).
#include "platform/engine/Node.h"
