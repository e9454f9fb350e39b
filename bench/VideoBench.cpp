// Drawing cost of a typical level frame with the windowed backend under the
// offscreen driver, at the full 1080 x 1920 reference size, without pacing (no
// vsync, no cap) so the numbers are the work alone.
//
//   SDL_VIDEODRIVER=offscreen is set here; run: orderup_bench --benchmark_filter=Video

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/sdl/SdlRenderer.h"

namespace {

using namespace video;

// A few flat, rounded pieces like the game's art, written once per run.
class BenchArt {
  public:
    BenchArt() {
        dir_ = std::filesystem::temp_directory_path() /
               ("orderup-videobench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        const char* fills[] = {"#e8a33d", "#7b3f1d", "#5fa83b", "#d9412b", "#f3d34a", "#f7e6c4"};
        for (int i = 0; i < 6; ++i) {
            const std::string path = (dir_ / ("piece" + std::to_string(i) + ".svg")).string();
            std::ofstream(path)
                << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                   "viewBox=\"0 0 256 256\"><rect x=\"12\" y=\"12\" width=\"232\" height=\"232\" "
                   "rx=\"56\" fill=\""
                << fills[i]
                << "\" stroke=\"#3b2414\" stroke-width=\"12\"/><circle cx=\"92\" cy=\"96\" "
                   "r=\"22\" fill=\"#ffffff\" opacity=\"0.6\"/><path d=\"M60 180 Q128 230 196 "
                   "180\" stroke=\"#3b2414\" stroke-width=\"14\" fill=\"none\" "
                   "stroke-linecap=\"round\"/></svg>";
            pieces_.push_back(path);
        }
    }
    ~BenchArt() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::string& Piece(int i) const {
        return pieces_[static_cast<size_t>(i) % pieces_.size()];
    }

  private:
    std::filesystem::path dir_;
    std::vector<std::string> pieces_;
};

const BenchArt& Art() {
    static BenchArt art;
    return art;
}

std::unique_ptr<SdlRenderer> OpenRenderer(bool software, benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlOptions o;
    o.windowWidth = 1080;
    o.windowHeight = 1920;
    o.pacing = false;
    o.softwareOnly = software;
    o.softwareGl = true;  // the GL benchmarks measure the GL, wherever it is drawn
    std::string error;
    auto r = SdlRenderer::Create(o, error);
    if (!r) state.SkipWithError(error.c_str());
    return r;
}

SpriteDraw Sprite(const std::string& path, RectF rect, RGBA color = {1, 1, 1, 1}) {
    SpriteDraw d;
    d.spritePath = path;
    d.rect = rect;
    d.color = color;
    return d;
}

TextDraw Label(std::string text, RectF rect, float size, bool bold = false) {
    TextDraw t;
    t.runs = {{std::move(text), {0.23f, 0.14f, 0.08f, 1}, bold, 0}};
    t.rect = rect;
    t.fontSize = size;
    return t;
}

// The level screen: header, customer, order card, the stack being built,
// sixteen ingredient buttons with names, cancel and coin counter.
void DrawLevelFrame(SdlRenderer& r, int frame, const std::string& coins) {
    const BenchArt& art = Art();
    r.BeginFrame({0.98f, 0.93f, 0.84f, 1});
    int sprites = 0;
    auto sprite = [&](SpriteDraw d) {
        r.DrawSprite(d);
        ++sprites;
    };
    sprite(Sprite("", {0, 1740, 1080, 180}, {0.85f, 0.35f, 0.22f, 1}));
    sprite(Sprite("", {0, 0, 1080, 720}, {0.96f, 0.86f, 0.70f, 1}));
    SpriteDraw timer = Sprite(art.Piece(4), {360, 1770, 360, 120});
    timer.fill = FillMethod::Horizontal;
    timer.fillAmount = 0.5f + 0.5f * static_cast<float>(frame % 100) / 100.0f;
    sprite(timer);
    SpriteDraw clock = Sprite(art.Piece(3), {740, 1770, 120, 120});
    clock.fill = FillMethod::Radial360;
    clock.fillAmount = static_cast<float>(frame % 60) / 60.0f;
    sprite(clock);
    sprite(Sprite(art.Piece(2), {40, 1770, 120, 120}));
    SpriteDraw coin = Sprite(art.Piece(4), {880, 1780, 100, 100});
    coin.squashX = 0.5f + 0.5f * static_cast<float>((frame % 30)) / 30.0f;
    sprite(coin);
    // Customer and order card.
    SpriteDraw face = Sprite(art.Piece(5), {60, 1280, 340, 340});
    face.rotationDeg = static_cast<float>(frame % 20) - 10.0f;
    sprite(face);
    sprite(Sprite("", {460, 1180, 560, 500}, {1, 1, 1, 0.9f}));
    for (int i = 0; i < 6; ++i) sprite(Sprite(art.Piece(i), {490, 1580.0f - i * 70, 60, 60}));
    // The stack on the plate, slightly askew.
    sprite(Sprite(art.Piece(5), {290, 780, 500, 80}));
    for (int i = 0; i < 10; ++i) {
        SpriteDraw layer = Sprite(art.Piece(i), {340, 840.0f + i * 34, 400, 70});
        layer.rotationDeg = (i % 3 - 1) * 3.0f;
        sprite(layer);
    }
    // Ingredient buttons.
    for (int i = 0; i < 16; ++i) {
        const float x = 30.0f + (i % 4) * 260, y = 540.0f - (i / 4) * 170;
        sprite(Sprite("", {x, y - 40, 240, 200}, {1, 1, 1, 0.8f}));
        SpriteDraw icon = Sprite(art.Piece(i), {x + 70, y + 40, 100, 100});
        icon.preserveAspect = true;
        sprite(icon);
    }
    sprite(Sprite(art.Piece(3), {900, 20, 150, 150}));
    benchmark::DoNotOptimize(sprites);

    static const char* names[] = {"Bun",     "Patty",    "Cheese",  "Lettuce", "Tomato",  "Onion",
                                  "Pickles", "Bacon",    "Egg",     "Sauce",   "Mustard", "Ketchup",
                                  "Mayo",    "Jalapeño", "Avocado", "Top bun"};
    for (int i = 0; i < 16; ++i) {
        const float x = 30.0f + (i % 4) * 260, y = 540.0f - (i / 4) * 170;
        r.DrawText(Label(names[i], {x, y - 40, 240, 70}, 40));
    }
    r.DrawText(Label(coins, {760, 1760, 120, 140}, 64, true));
    r.DrawText(Label("Order #12 ✓", {460, 1620, 560, 60}, 48, true));
    r.DrawText(Label("Level 7", {180, 1760, 180, 140}, 52, true));
    TextDraw note = Label("Extra cheese, no onions, and hurry please!", {60, 1190, 340, 80}, 36);
    note.align = TextAlign::Left;
    r.DrawText(note);
    r.EndFrame();
}

// Arg 0: the default renderer (hardware where the offscreen driver has one);
// arg 1: the software renderer.
void BM_VideoLevelFrame(benchmark::State& state) {
    auto r = OpenRenderer(state.range(0) == 1, state);
    if (!r) return;
    DrawLevelFrame(*r, 0, "35");  // warm the caches
    int frame = 0;
    for (auto _ : state) DrawLevelFrame(*r, ++frame, "35");
    state.SetLabel(r->RendererName());
    state.counters["sprite_textures"] = static_cast<double>(r->SpriteTextureCount());
}
BENCHMARK(BM_VideoLevelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same frame with the coin counter changing every frame: one new text
// texture a frame, as while coins fly in.
void BM_VideoLevelFrameCountingCoins(benchmark::State& state) {
    auto r = OpenRenderer(state.range(0) == 1, state);
    if (!r) return;
    DrawLevelFrame(*r, 0, "0");
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        DrawLevelFrame(*r, frame, std::to_string(frame));
    }
    state.SetLabel(r->RendererName());
}
BENCHMARK(BM_VideoLevelFrameCountingCoins)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Window, renderer and fonts: the backend's share of start-up.
void BM_VideoCreate(benchmark::State& state) {
    for (auto _ : state) {
        auto r = OpenRenderer(state.range(0) == 1, state);
        if (!r) return;
        benchmark::DoNotOptimize(r.get());
    }
}
BENCHMARK(BM_VideoCreate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
