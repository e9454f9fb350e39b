#include <gtest/gtest.h>

#include "platform/video/sdl/RendererChoice.h"

namespace video {
namespace {

TEST(RendererChoice, AProcessorDrawnGlGivesWayToSoftwareUnlessAskedFor) {
    struct Case {
        const char* asked;
        const char* created;
        const char* gl;
        bool software;
        bool glAskedFor = false;
    };
    const Case cases[] = {
        {"", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"", "opengles2", "softpipe", true},
        {"", "opengl", "Software Rasterizer", true},
        {"", "opengles2", "SwiftShader Device (Subzero)", true},
        {"", "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"", "opengl", "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
        // Asked for by name, the player's GL is kept however it draws.
        {"opengl", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"OpenGLES2", "opengles2", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        // Another driver named: the player did not ask for a GL.
        {"software", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false, true},
        // Not a GL, or a GL that could not say what it is.
        {"", "software", "", false},
        {"", "opengl", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.asked) + " / " + c.created + " / " + c.gl);
        const RendererChoice choice = ChooseRenderer({c.asked, c.created, c.gl, c.glAskedFor});
        EXPECT_EQ(choice.software, c.software);
        EXPECT_FALSE(choice.reason.empty());
    }
}

}  // namespace
}  // namespace video
