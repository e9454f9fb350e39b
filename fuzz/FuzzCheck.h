#pragma once
// What every reader promises for any input, checked in the fuzz targets: a broken
// property aborts, so libFuzzer keeps the input that broke it as a crash.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

inline void Expect(bool holds, const char* promise, const std::string& detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n%s\n", promise, detail.c_str());
    std::abort();
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
