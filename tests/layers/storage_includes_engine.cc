// Must not compile: storage sits beside the engine, on the core only.
#include "platform/engine/Node.h"
