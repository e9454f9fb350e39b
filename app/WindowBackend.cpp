#include "WindowBackend.h"

#include <dlfcn.h>

#if ORDERUP_WITH_SDL
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "CommandLine.h"
#include "WindowInterface.h"
#include "platform/storage/Files.h"
#endif

namespace app {
namespace {

#if ORDERUP_WITH_SDL
// dlopen maps a module as its headers describe it, and a file cut short (a copy or an
// install that stopped half-way) would have the first touch past its end kill the game
// with SIGBUS before a word is said. The headers tell how long the file must be. Anything
// that is no module of this machine's kind is left to dlopen, which refuses it by name.
bool CutShort(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    ElfW(Ehdr) header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32))
        return false;
    in.seekg(0, std::ios::end);
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    uint64_t needed = static_cast<uint64_t>(header.e_shoff) +
                      static_cast<uint64_t>(header.e_shnum) * header.e_shentsize;
    needed = std::max(needed, static_cast<uint64_t>(header.e_phoff) +
                                  static_cast<uint64_t>(header.e_phnum) * header.e_phentsize);
    if (header.e_phentsize == sizeof(ElfW(Phdr))) {
        for (unsigned i = 0; i < header.e_phnum; ++i) {
            ElfW(Phdr) segment{};
            in.clear();
            in.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
            if (!in.read(reinterpret_cast<char*>(&segment), sizeof segment)) break;
            if (segment.p_type == PT_LOAD)
                needed =
                    std::max(needed, static_cast<uint64_t>(segment.p_offset) + segment.p_filesz);
        }
    }
    if (size >= needed) return false;
    why = "is cut short: " + std::to_string(size) + " bytes of the " + std::to_string(needed) +
          " its headers describe";
    return true;
}
#endif

#if ORDERUP_WITH_SDL
bool IsFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
#endif

struct Loaded {
    const WindowBackend* backend = nullptr;
    std::string error;
};

Loaded LoadModule() {
#if ORDERUP_WITH_SDL
    constexpr const char* kModuleFile = "liborderup_window.so";
    const std::string folder = CommandLine::ExecutableFolder();
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + kModuleFile;
    // A FIFO in its place would hold start-up in the first read for good.
    if (const std::string what = storage::Files::WhatIsThere(path);
        !what.empty() && (what.rfind("a symbolic link", 0) != 0 || !IsFile(path)))
        return {nullptr, "cannot load the window backend " + path + ": it is " + what +
                             ", not a file (build or install it again); run with --headless"};
    if (std::string why; CutShort(path, why))
        return {nullptr, "cannot load the window backend " + path + ": it " + why +
                             " (build or install it again); run with --headless"};
    // Kept loaded to the end: the window and the sound it makes outlive every caller.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        return {nullptr, "cannot load the window backend " + path + " (" +
                             (why ? why : "unknown reason") + "); run with --headless"};
    }
    using Entry = const WindowBackend* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(module, "OrderUpWindowBackend"));
    if (!entry)
        return {nullptr, path +
                             " is not orderup's window backend (it has no OrderUpWindowBackend); "
                             "build or install it again, or run with --headless"};
    const std::string otherBuild = "the window backend " + path +
                                   " belongs to another build of orderup; build the two together";
    const auto* stamp = static_cast<const char*>(::dlsym(module, "OrderUpWindowInterface"));
    if (!stamp || std::strcmp(stamp, ORDERUP_WINDOW_INTERFACE) != 0) return {nullptr, otherBuild};
    const WindowBackend* backend = entry();
    if (!backend || !backend->openWindow || !backend->openSound) return {nullptr, otherBuild};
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
