// A window module as the builds before the interface hash made it: its one entry point
// hands out a version number first, then the two calls. The program must name it as a
// module of another build, which it is, without taking the number for anything else.

namespace {

struct EarlierBackend {
    int version;
    void* (*openWindow)();
    void* (*openSound)();
};

void* OpensNothing() {
    return nullptr;
}

const EarlierBackend kBackend{1, &OpensNothing, &OpensNothing};

}  // namespace

extern "C" const void* OrderUpWindowBackend() {
    return &kBackend;
}
