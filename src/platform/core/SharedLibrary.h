#pragma once
// A system library opened by its soname when it is first needed, rather than linked and
// mapped at every start, and the calls its one user makes looked up by name.

#include <dlfcn.h>
#include <link.h>

#include <string>

namespace core {

class SharedLibrary {
  public:
    // The library's handle, kept for the rest of the run; null and a message naming the
    // library and the Debian package that has it when it cannot be opened.
    static void* Open(const char* soname, const char* debianPackage, std::string& error) {
        void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            error = std::string("cannot load ") + soname + " (" + (why ? why : "unknown") +
                    "; Debian: install " + debianPackage + ")";
        }
        return handle;
    }

    // The file the handle was loaded from (the soname resolved), or `soname` when the
    // loader cannot say: messages name the library the game actually has.
    static std::string PathOf(void* handle, const char* soname) {
        const link_map* map = nullptr;
        if (handle && ::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name &&
            *map->l_name)
            return map->l_name;
        return soname;
    }

    // Looks up one call; when it is missing, `missing` names it.
    template <class Function>
    static bool Find(void* handle, const char* name, Function& out, std::string& missing) {
        out = reinterpret_cast<Function>(::dlsym(handle, name));
        if (!out) missing = name;
        return out != nullptr;
    }
};

}  // namespace core
