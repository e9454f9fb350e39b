/*
 * Decides by comparing names alone, without calling SDL. Both name tests lower-case their input
 * first, and ChooseRenderer goes through the reasons to keep the renderer in turn, so the software
 * one is chosen only when none of them holds.
 */
#include "platform/video/sdl/RendererChoice.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace video {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, which a plain char may hold, hence the
    // unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool IsSoftwareGl(std::string_view glRenderer) {
    // The processor-drawn GLs name themselves so; a GPU's driver never does.
    static constexpr std::array<std::string_view, 4> kNames = {
        "llvmpipe", "softpipe", "software rasterizer", "swiftshader"};
    const std::string lower = Lower(glRenderer);
    return std::any_of(kNames.begin(), kNames.end(), [&lower](std::string_view name) {
        return lower.find(name) != std::string::npos;
    });
}

bool IsGlDriver(std::string_view driver) {
    // A prefix test, so "opengles2" counts as well as "opengl".
    return Lower(driver).starts_with("opengl");
}

RendererChoice ChooseRenderer(const RendererFacts& facts) {
    const std::string created(facts.created);
    // An empty glRenderer matches no name, so a GL that gave no name is kept.
    if (!IsGlDriver(facts.created) || !IsSoftwareGl(facts.glRenderer))
        return {false, created + " as made"};
    const std::string gl(facts.glRenderer);
    if (IsGlDriver(facts.asked)) return {false, created + " on " + gl + ", asked for by name"};
    if (facts.glAskedFor) return {false, created + " on " + gl + ", as the settings ask"};
    return {true, "software instead of " + created + " on " + gl + ", which the processor draws"};
}

}  // namespace video
