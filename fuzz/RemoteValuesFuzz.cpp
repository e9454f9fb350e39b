// A remote-values source (the file or the HTTP answer remoteConfig.source names) as any
// bytes can make it: a JSON object of keys and values, or a failed fetch that says why.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/sdk/LocalCloudcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    sdk::LocalCloudcore::Values values;
    std::string problem;
    if (!sdk::LocalCloudcore::ParseValues(text, values, problem)) {
        fuzz::Expect(!problem.empty(), "a refused source says why");
        fuzz::Expect(values.empty(), "a refused source brings no values");
        return 0;
    }
    // The game reads every value as text and as a switch.
    for (const auto& [key, value] : values) sdk::ConfigValue{value}.BooleanValue();
    return 0;
}
