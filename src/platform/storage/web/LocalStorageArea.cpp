/*
 * Moves text values between C++ and the browser's localStorage through two JavaScript bodies,
 * which catch exceptions and hand them back as malloc'd messages. Read and Write take ownership of
 * the texts that come back, then report the outcome through their return value and the error
 * string.
 */
#include "platform/storage/web/LocalStorageArea.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>

namespace storage {
namespace {

struct FreeText {
    void operator()(char* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeText>;

// Each returns a malloc'd UTF-8 text, or null. `error` gets a malloc'd message on failure.
// The bodies are JavaScript.
// clang-format off
EM_JS(char*, orderup_local_storage_get, (const char* key, int* found, char** error), {
    try {
        var value = window.localStorage.getItem(UTF8ToString(key));
        // HEAP32 is indexed in 4-byte elements, so the byte address is divided by 4: address 4096
        // is element 1024.
        HEAP32[found >> 2] = value === null ? 0 : 1;
        return value === null ? 0 : allocateUTF8(value);
    } catch (e) {
        HEAP32[error >> 2] = allocateUTF8(String(e && e.message ? e.message : e));
        return 0;
    }
});

EM_JS(int, orderup_local_storage_set, (const char* key, const char* value, char** error), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        HEAP32[error >> 2] = allocateUTF8(String(e && e.name ? e.name + ": " + e.message : e));
        return 0;
    }
});
// clang-format on

}  // namespace

bool LocalStorageArea::Read(const std::string& key, std::optional<std::string>& value,
                            std::string& error) {
    int found = 0;
    char* message = nullptr;
    const Text text(orderup_local_storage_get(key.c_str(), &found, &message));
    if (message) {
        error = Text(message).get();
        return false;
    }
    // An absent key still counts as a successful read, with no value. A stored empty string comes
    // back as a non-null pointer to a lone terminator, so it stays a value.
    if (found && text)
        value = std::string(text.get());
    else
        value.reset();
    return true;
}

bool LocalStorageArea::Write(const std::string& key, const std::string& value, std::string& error) {
    char* message = nullptr;
    if (orderup_local_storage_set(key.c_str(), value.c_str(), &message)) return true;
    error = message ? Text(message).get() : "the browser refused the value";
    return false;
}

}  // namespace storage
