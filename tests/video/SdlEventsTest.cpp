// SDL's events as the game hears them, without a window: pointer positions come in window
// points and land on the canvas through the window's pixels, and what is the window's own
// business (a new size, textures the system took) is handed back rather than heard.

#include <gtest/gtest.h>

#include "platform/video/sdl/SdlEvents.h"

namespace video {
namespace {

SDL_Event Of(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event Button(Uint32 type, int x, int y) {
    SDL_Event e = Of(type);
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    return e;
}

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e = Of(SDL_WINDOWEVENT);
    e.window.event = what;
    return e;
}

TEST(SdlEvents, PointsOfAHighDensityWindowLandOnTheCanvasThroughItsPixels) {
    // 540 x 960 pixels shown as 270 x 480 points: a point is two pixels, a pixel two canvas
    // units (no bars).
    const CanvasMapping mapping(1080, 1920, 540, 960);
    const SdlEvents::Space space{&mapping, 270, 480};
    SdlEvents events;
    std::vector<InputEvent> out;
    events.Translate(Button(SDL_MOUSEBUTTONDOWN, 135, 120), space, out);
    events.Translate(Button(SDL_MOUSEBUTTONUP, 0, 480), space, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, InputKind::Press);
    EXPECT_NEAR(out[0].x, 540, 0.01f);
    EXPECT_NEAR(out[0].y, 1440, 0.01f);
    EXPECT_EQ(out[1].kind, InputKind::Release);
    EXPECT_NEAR(out[1].x, 0, 0.01f);
    EXPECT_NEAR(out[1].y, 0, 0.01f);
}

TEST(SdlEvents, WhatConcernsTheWindowIsHandedBackNotHeard) {
    const CanvasMapping mapping(1080, 1920, 540, 960);
    const SdlEvents::Space space{&mapping, 540, 960};
    const struct {
        SDL_Event event;
        SdlEvents::Effect effect;
    } cases[] = {
        {WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), SdlEvents::Effect::Resized},
        {Of(SDL_RENDER_TARGETS_RESET), SdlEvents::Effect::TargetsReset},
        {Of(SDL_RENDER_DEVICE_RESET), SdlEvents::Effect::DeviceReset},
        {WindowEvent(SDL_WINDOWEVENT_MOVED), SdlEvents::Effect::None},
        {Of(SDL_MOUSEWHEEL), SdlEvents::Effect::None},
    };
    for (const auto& c : cases) {
        SdlEvents events;
        std::vector<InputEvent> out;
        EXPECT_EQ(events.Translate(c.event, space, out), c.effect) << c.event.type;
        EXPECT_TRUE(out.empty()) << c.event.type;
    }
}

TEST(SdlEvents, TheAppGoingToTheBackgroundHidesTheGameOnce) {
    const CanvasMapping mapping(1080, 1920, 540, 960);
    const SdlEvents::Space space{&mapping, 540, 960};
    SdlEvents events;
    std::vector<InputEvent> out;
    for (Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_WILLENTERBACKGROUND,
                        SDL_APP_DIDENTERFOREGROUND, SDL_QUIT})
        events.Translate(Of(type), space, out);
    std::vector<InputKind> kinds;
    for (const InputEvent& e : out) kinds.push_back(e.kind);
    EXPECT_EQ(kinds,
              (std::vector<InputKind>{InputKind::Hidden, InputKind::Shown, InputKind::Quit}));
}

}  // namespace
}  // namespace video
