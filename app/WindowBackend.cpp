#include "WindowBackend.h"

#include <dlfcn.h>

#if ORDERUP_WITH_SDL
#include "CommandLine.h"
#endif

namespace app {
namespace {

struct Loaded {
    const WindowBackend* backend = nullptr;
    std::string error;
};

Loaded LoadModule() {
#if ORDERUP_WITH_SDL
    constexpr const char* kModuleFile = "liborderup_window.so";
    const std::string folder = CommandLine::ExecutableFolder();
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + kModuleFile;
    // Kept loaded to the end: the window and the sound it makes outlive every caller.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        return {nullptr, "cannot load the window backend " + path + " (" +
                             (why ? why : "unknown reason") + "); run with --headless"};
    }
    using Entry = const WindowBackend* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(module, "OrderUpWindowBackend"));
    const WindowBackend* backend = entry ? entry() : nullptr;
    if (!backend || backend->version != WindowBackend::kVersion || !backend->openWindow ||
        !backend->openSound)
        return {nullptr, "the window backend " + path +
                             " belongs to another build of orderup; build the two together"};
    return {backend, {}};
#else
    return {nullptr,
            "this build of orderup has no window (it was configured with ORDERUP_WITH_SDL=OFF); "
            "use --headless"};
#endif
}

}  // namespace

const WindowBackend* WindowBackend::Load(std::string& error) {
    static const Loaded loaded = LoadModule();
    if (!loaded.backend) error = loaded.error;
    return loaded.backend;
}

}  // namespace app
