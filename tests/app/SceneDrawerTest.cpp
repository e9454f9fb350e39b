// The scene as draw calls: what is drawn, in which order, where, in which colour, and
// how rich text splits into runs. A recording renderer stands in for the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/AllocationCounter.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"
#include "platform/video/null/NullRenderer.h"
#include "platform/video/scene/SceneDrawer.h"

namespace {

using engine::Node;
using engine::RectTransform;
using video::SpriteDraw;
using video::TextDraw;
using video::TextRun;

class RecordingRenderer final : public video::Renderer {
  public:
    std::vector<std::variant<SpriteDraw, TextDraw>> draws;
    int begins = 0, ends = 0;
    std::vector<int> sceneChangedAt;  // the frames (by BeginFrame count) that began a scene
    std::vector<std::vector<std::string>> scenePictures;  // what each said the scene holds

    // Zero until the drawer hands over a canvas size, so a frame drawn without one cannot pass the
    // check against 1080 by 2340.
    float canvasW = 0, canvasH = 0;

    void SetCanvasSize(float w, float h) override {
        canvasW = w;
        canvasH = h;
    }
    void SceneChanged(const std::vector<std::string>& pictures) override {
        sceneChangedAt.push_back(begins + 1);
        scenePictures.push_back(pictures);
    }
    void BeginFrame(video::RGBA) override {
        ++begins;
        draws.clear();
    }
    void DrawSprite(const SpriteDraw& d) override { draws.emplace_back(d); }
    void DrawText(const TextDraw& d) override { draws.emplace_back(d); }
    void EndFrame() override { ++ends; }
    bool Screenshot(const std::string&, std::string&) override { return false; }

    // The index counts sprites and texts together, so the only text of the fixture's scene is
    // Text(6), not Text(0). A wrong index or the wrong kind throws, which fails the test instead
    // of reading something else.
    const SpriteDraw& Sprite(size_t i) const { return std::get<SpriteDraw>(draws.at(i)); }
    const TextDraw& Text(size_t i) const { return std::get<TextDraw>(draws.at(i)); }
};

// Positions pass through float scaling and turning, so they are compared to a thousandth of a
// canvas unit rather than exactly.
void ExpectRect(const video::RectF& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3);
    EXPECT_NEAR(r.y, y, 1e-3);
    EXPECT_NEAR(r.w, w, 1e-3);
    EXPECT_NEAR(r.h, h, 1e-3);
}

// The tolerance is far below one step of an 8-bit channel (1/255, about 0.004), so a colour that
// is off by a single step still fails.
void ExpectColor(const video::RGBA& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-4);
    EXPECT_NEAR(c.g, g, 1e-4);
    EXPECT_NEAR(c.b, b, 1e-4);
    EXPECT_NEAR(c.a, a, 1e-4);
}

// Anchors the node to its parent's centre, so `at` is the offset from there. On a 1080 by 1920
// canvas, offset (0, 0) with size 200 by 100 gives a rect whose corner is at (440, 910).
Node& Ui(Node& parent, const std::string& name, engine::Vec2 at, engine::Vec2 size) {
    Node& n = parent.AddChild(name);
    n.AddComponent<RectTransform>().Place({0.5f, 0.5f}, at, size);
    return n;
}

// Returns the image so that a caller can go on to set its fill, tile or world size, or reach its
// node to switch that off.
engine::Image& Picture(Node& n, const std::string& file,
                       engine::Color color = engine::Color::White()) {
    auto& image = n.AddComponent<engine::Image>();
    image.sprite = {file, file};
    image.color = color;
    return image;
}

// A world canvas (drawn first: lower sorting order) and a screen canvas with one of
// each thing the drawer must get right.
void BuildScene(engine::Engine& e) {
    Node& screen = e.CreateNode("Screen");
    // The screen canvas is created before the world canvas but must be drawn after it, so the
    // expected order proves that sorting order wins over creation order.
    screen.AddComponent<engine::Canvas>().sortingOrder = 1;
    screen.AddComponent<RectTransform>();

    Picture(Ui(screen, "Back", {0, 0}, {200, 100}), "back.svg", {1, 0, 0, 0.5f});

    // The image is plain white, so the tint it is multiplied by shows up unaltered as the drawn
    // colour.
    Node& locked = Ui(screen, "Locked", {0, 300}, {100, 100});
    Picture(locked, "button.svg", {1, 1, 1, 1});
    auto& button = locked.AddComponent<engine::Button>();
    button.interactable = false;
    button.disabledTint = {0.5f, 0.5f, 0.5f, 0.5f};

    // The card carries no image and so adds no draw call; it is there to pass its own turn on to
    // the face.
    Node& card = Ui(screen, "Card", {-300, -300}, {100, 100});
    card.SetLocalEulerAngles({0, 30, 0});
    Node& face = Ui(card, "Face", {0, 0}, {100, 100});
    face.SetLocalEulerAngles({0, 30, 0});  // 60 degrees in all: shown at half width
    Picture(face, "face.svg");

    Node& bar = Ui(screen, "Bar", {0, -600}, {400, 50});
    auto& fill = Picture(bar, "bar.svg");
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.SetFillAmount(0.25f);

    // Turned a quarter about its left edge: it stands up on that edge.
    Node& hand = screen.AddChild("Hand");
    auto& handRect = hand.AddComponent<RectTransform>();
    // With the pivot on the left edge, the offset (100, 0) places that edge, not the centre, at
    // (640, 960).
    handRect.pivot = {0, 0.5f};
    handRect.Place({0.5f, 0.5f}, {100, 0}, {200, 20});
    hand.SetLocalEulerAngles({0, 0, 90});
    Picture(hand, "hand.svg");

    // Three separate reasons not to be drawn: an inactive node, a disabled image on an active
    // node, and a colour with zero alpha. None of them may leave a gap in the draw indices.
    Picture(Ui(screen, "Off", {0, 0}, {10, 10}), "off.svg").node().SetActive(false);
    Picture(Ui(screen, "Disabled", {0, 0}, {10, 10}), "disabled.svg").SetEnabled(false);
    Picture(Ui(screen, "Clear", {0, 0}, {10, 10}), "clear.svg", {1, 1, 1, 0});

    // The scale sits on the parent, so the label's size and font size come out doubled only if the
    // drawer uses the scale inherited down the tree.
    Node& big = Ui(screen, "Big", {0, 600}, {300, 100});
    big.SetLocalScale({2, 2, 1});
    Node& label = Ui(big, "Label", {0, 0}, {300, 100});
    auto& text = label.AddComponent<engine::Text>();
    // Splits into five runs: the space between the bold and the coloured word is a run of its own,
    // as its style differs from both neighbours.
    text.text = "Hi <b>big</b> <color=#00ff0080>go</color><size=20>!</size>";
    text.richText = true;
    text.fontSize = 30;
    text.color = {1, 1, 1, 0.5f};
    text.alignment = engine::TextAlignment::Left;

    Node& world = e.CreateNode("World");
    // Nothing here has a RectTransform: the burger is placed by its local position and sized by
    // worldSize, both in world units.
    world.AddComponent<engine::Canvas>().screenSpace = false;
    Node& burger = world.AddChild("Burger");
    burger.SetLocalPosition({1, -2, 0});
    Picture(burger, "burger.svg").worldSize = {2, 1};
}

// Every test starts with frame 1 already drawn. That frame is also the one the first Collect is
// compared with.
class SceneDrawing : public ::testing::Test {
  protected:
    SceneDrawing() {
        engine.RegisterScene(0, BuildScene);
        engine.LoadSceneNow(0);
        drawer.DrawFrame(engine, renderer);
    }
    engine::Engine engine;
    RecordingRenderer renderer;
    video::SceneDrawer drawer;
};

// The order listed here is what the indices in the other fixture tests rest on, so a new drawn
// node in BuildScene shifts those after it.
TEST_F(SceneDrawing, DrawsInDrawingOrderAndSkipsWhatIsNotShown) {
    EXPECT_EQ(renderer.begins, 1);
    EXPECT_EQ(renderer.ends, 1);
    std::vector<std::string> files;
    for (const auto& d : renderer.draws)
        files.push_back(std::holds_alternative<SpriteDraw>(d) ? std::get<SpriteDraw>(d).spritePath
                                                              : "text");
    EXPECT_EQ(files, (std::vector<std::string>{"burger.svg", "back.svg", "button.svg", "face.svg",
                                               "bar.svg", "hand.svg", "text"}));
}

// The burger's centre (1, -2) becomes (732, 576) and its size 2 by 1 becomes 384 by 192, which
// puts the lower left corner at (540, 480).
TEST_F(SceneDrawing, WorldCanvasNodesLandInCanvasUnits) {
    // 192 canvas units a world unit (1920 / 10), the world's origin at the canvas centre.
    ExpectRect(renderer.Sprite(0).rect, 540 + 192 - 192, 960 - 384 - 96, 384, 192);
}

TEST_F(SceneDrawing, ImagesKeepRectColourAndFill) {
    const SpriteDraw& back = renderer.Sprite(1);
    ExpectRect(back.rect, 440, 910, 200, 100);
    ExpectColor(back.color, 1, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(back.squashX, 1);
    EXPECT_EQ(back.fill, video::FillMethod::None);

    const SpriteDraw& bar = renderer.Sprite(4);
    EXPECT_EQ(bar.fill, video::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.25f);
}

TEST_F(SceneDrawing, ALockedButtonShowsItsDisabledTint) {
    ExpectColor(renderer.Sprite(2).color, 0.5f, 0.5f, 0.5f, 0.5f);
    // Only the button changes, not the image, so the white that follows shows that the tint was
    // applied while drawing and never stored in the image's colour.
    engine.Find("Locked")->GetComponent<engine::Button>()->interactable = true;
    drawer.DrawFrame(engine, renderer);
    ExpectColor(renderer.Sprite(2).color, 1, 1, 1, 1);
}

// The two turns of 30 degrees make 60, and the cosine of 60 degrees is 0.5. The squash travels
// beside the rect, so narrowing the rect as well would apply it twice.
TEST_F(SceneDrawing, TurnsAboutTheVerticalAxisAddUpAsASquash) {
    EXPECT_NEAR(renderer.Sprite(3).squashX, 0.5f, 1e-5);
    ExpectRect(renderer.Sprite(3).rect, 190, 610, 100, 100);  // the rect itself stays whole
}

// The rect is reported unturned, with the angle beside it, so its width stays 200 although the
// hand stands upright. Only its centre has to account for the pivot.
TEST_F(SceneDrawing, ARectTurnedAboutAnOffCentrePivotMovesItsCentre) {
    const SpriteDraw& hand = renderer.Sprite(5);
    EXPECT_FLOAT_EQ(hand.rotationDeg, 90);
    // The pivot sits at (640, 960); the centre, 100 to its right, turns to 100 above it.
    EXPECT_NEAR(hand.rect.x + hand.rect.w / 2, 640, 1e-3);
    EXPECT_NEAR(hand.rect.y + hand.rect.h / 2, 1060, 1e-3);
    EXPECT_NEAR(hand.rect.w, 200, 1e-3);
}

TEST_F(SceneDrawing, RichTextSplitsIntoRunsScaledWithTheNode) {
    const TextDraw& t = renderer.Text(6);
    EXPECT_FLOAT_EQ(t.fontSize, 60);  // 30 at scale 2
    EXPECT_EQ(t.align, video::TextAlign::Left);
    // The label's centre is (540, 1560), and 300 by 100 at scale 2 is 600 by 200.
    ExpectRect(t.rect, 540 - 300, 960 + 600 - 100, 600, 200);
    ASSERT_EQ(t.runs.size(), 5u);
    EXPECT_EQ(t.runs[0].text, "Hi ");
    EXPECT_FALSE(t.runs[0].bold);
    ExpectColor(t.runs[0].color, 1, 1, 1, 0.5f);
    EXPECT_EQ(t.runs[1].text, "big");
    EXPECT_TRUE(t.runs[1].bold);
    EXPECT_EQ(t.runs[2].text, " ");
    EXPECT_EQ(t.runs[3].text, "go");
    ExpectColor(t.runs[3].color, 0, 1, 0,
                128 / 255.0f * 0.5f);  // the tag's alpha times the label's
    EXPECT_EQ(t.runs[4].text, "!");
    EXPECT_FLOAT_EQ(t.runs[4].size, 40);  // <size=20> at scale 2
    EXPECT_FLOAT_EQ(t.runs[0].size, 0);   // the label's own size
}

TEST_F(SceneDrawing, AnUnchangedSceneIsRecognised) {
    drawer.Collect(engine);
    EXPECT_TRUE(drawer.Unchanged());
    // A small change to one colour channel, from 0.5 to 0.4, must be enough to make the frame
    // count as changed.
    engine.Find("Back")->GetComponent<engine::Image>()->color.a = 0.4f;
    drawer.Collect(engine);
    EXPECT_FALSE(drawer.Unchanged());
    // Presenting makes the changed frame the one to compare with, so collecting the same scene
    // again finds no difference.
    drawer.Present(renderer);
    drawer.Collect(engine);
    EXPECT_TRUE(drawer.Unchanged());
    engine.Find("Label")->GetComponent<engine::Text>()->text += "?";
    drawer.Collect(engine);
    EXPECT_FALSE(drawer.Unchanged());
}

// A view with a mask: what is under it is cut to its rect, masks inside masks to what
// they share; the view's own picture, and what is drawn beside it, are not cut.
void BuildMaskedScene(engine::Engine& e) {
    Node& screen = e.CreateNode("Screen");
    screen.AddComponent<engine::Canvas>();
    screen.AddComponent<RectTransform>();
    // The canvas is 1080 x 1920: the view spans x 340..740, y 860..1060.
    Node& view = Ui(screen, "View", {0, 0}, {400, 200});
    Picture(view, "view.svg");
    view.AddComponent<engine::RectMask>();
    Picture(Ui(view, "Cell", {-300, 0}, {300, 100}), "cell.svg");
    // x 440..840 inside the view: what the two share is x 440..740.
    Node& inner = Ui(view, "Inner", {100, 0}, {400, 120});
    inner.AddComponent<engine::RectMask>();
    Picture(Ui(inner, "Deep", {0, 0}, {500, 500}), "deep.svg");
    Node& label = Ui(inner, "Label", {0, 0}, {600, 100});
    label.AddComponent<engine::Text>().text = "cut";
    Picture(Ui(screen, "Beside", {0, 300}, {100, 100}), "beside.svg");
}

TEST(SceneDrawingMasks, DrawsUnderAMaskAreCutToItAndMasksInsideMasksToWhatTheyShare) {
    engine::Engine e;
    e.RegisterScene(0, BuildMaskedScene);
    e.LoadSceneNow(0);
    RecordingRenderer renderer;
    video::SceneDrawer drawer;
    drawer.DrawFrame(e, renderer);
    ASSERT_EQ(renderer.draws.size(), 5u);
    EXPECT_EQ(renderer.Sprite(0).spritePath, "view.svg");
    EXPECT_FALSE(renderer.Sprite(0).clip) << "the view's own picture is its rect";
    EXPECT_EQ(renderer.Sprite(1).spritePath, "cell.svg");
    ExpectRect(renderer.Sprite(1).rect, 90, 910, 300, 100);
    ASSERT_TRUE(renderer.Sprite(1).clip);
    ExpectRect(*renderer.Sprite(1).clip, 340, 860, 400, 200);
    EXPECT_EQ(renderer.Sprite(2).spritePath, "deep.svg");
    ASSERT_TRUE(renderer.Sprite(2).clip);
    ExpectRect(*renderer.Sprite(2).clip, 440, 900, 300, 120);
    ASSERT_TRUE(renderer.Text(3).clip);
    ExpectRect(*renderer.Text(3).clip, 440, 900, 300, 120);
    EXPECT_EQ(renderer.Sprite(4).spritePath, "beside.svg");
    EXPECT_FALSE(renderer.Sprite(4).clip);

    // A clip that changes changes the frame, though nothing under it moves.
    drawer.Collect(e);
    EXPECT_TRUE(drawer.Unchanged());
    e.Find("View")->rectTransform()->sizeDelta = {420, 200};
    drawer.Collect(e);
    EXPECT_FALSE(drawer.Unchanged());
    drawer.Present(renderer);
    ExpectRect(renderer.Sprite(1).rect, 90, 910, 300, 100);
    ExpectRect(*renderer.Sprite(1).clip, 330, 860, 420, 200);

    // A mask switched off cuts nothing.
    e.Find("View")->GetComponent<engine::RectMask>()->SetEnabled(false);
    drawer.DrawFrame(e, renderer);
    EXPECT_FALSE(renderer.Sprite(1).clip);
    ASSERT_TRUE(renderer.Sprite(2).clip);
    ExpectRect(*renderer.Sprite(2).clip, 440, 900, 400, 120);
}

// The headless renderer counts a draw its clip cuts away whole apart from those it draws.
TEST(SceneDrawingMasks, TheHeadlessRendererCountsADrawCutAwayWholeApart) {
    engine::Engine e;
    e.RegisterScene(0, BuildMaskedScene);
    e.LoadSceneNow(0);
    video::NullRenderer renderer;
    video::SceneDrawer drawer;
    drawer.DrawFrame(e, renderer);
    EXPECT_EQ(renderer.SpriteDraws(), 4);
    EXPECT_EQ(renderer.TextDraws(), 1);
    EXPECT_EQ(renderer.CutAwayDraws(), 0);
    e.Find("Cell")->rectTransform()->SetAnchoredPosition({-400, 0});  // x -10..290: outside
    drawer.DrawFrame(e, renderer);
    EXPECT_EQ(renderer.SpriteDraws(), 3);
    EXPECT_EQ(renderer.CutAwayDraws(), 1);
}

// The renderer hears of a scene's first frame, so it can let the old scene's pictures
// go; a reload of the same scene is a new scene too.
TEST_F(SceneDrawing, TheFirstFrameOfEverySceneTellsTheRenderer) {
    drawer.DrawFrame(engine, renderer);  // frame 2: the same scene
    engine.LoadSceneNow(0);
    drawer.DrawFrame(engine, renderer);  // frame 3
    drawer.DrawFrame(engine, renderer);
    engine.LoadScene(0);  // at the end of the next frame
    engine.Frame(1.0 / 60);
    drawer.DrawFrame(engine, renderer);  // frame 5
    EXPECT_EQ(renderer.sceneChangedAt, (std::vector<int>{1, 3, 5}));

    // With every picture the scene holds, drawn or not (a panel switched off, an image
    // disabled or clear), once each, so the renderer can have them ready.
    const std::vector<std::string>& pictures = renderer.scenePictures.back();
    for (const char* file : {"back.svg", "off.svg", "disabled.svg", "clear.svg", "burger.svg"})
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), file), 1) << file;
    EXPECT_TRUE(std::is_sorted(pictures.begin(), pictures.end()));
    EXPECT_EQ(renderer.scenePictures.front(), pictures);
}

TEST(SceneDrawingScreen, TheRendererGetsTheCanvasGrownToTheScreen) {
    engine::EngineConfig config;
    config.platform.screen = {1080, 2340, {0, 0, 1080, 2340}};
    engine::Engine e(config);
    e.RegisterScene(0, [](engine::Engine& w) {
        Node& screen = w.CreateNode("Screen");
        screen.AddComponent<engine::Canvas>();
        screen.AddComponent<engine::CanvasScaler>();
        screen.AddComponent<RectTransform>();
        Node& wall = screen.AddChild("Wall");
        // A stretched wall shows the canvas's real extent: it has to reach 2340, the height of the
        // tall screen, instead of stopping at 1920.
        wall.AddComponent<RectTransform>().Stretch();
        Picture(wall, "wall.svg").tileSize = {120, 60};
        Node& label = Ui(screen, "Coins", {0, 0}, {200, 100});
        auto& text = label.AddComponent<engine::Text>();
        text.text = "1234.567K";
        text.fontSize = 56;
        text.minFontSize = 30;
    });
    e.LoadSceneNow(0);
    RecordingRenderer renderer;
    video::SceneDrawer drawer;
    drawer.DrawFrame(e, renderer);
    EXPECT_FLOAT_EQ(renderer.canvasW, 1080);
    EXPECT_FLOAT_EQ(renderer.canvasH, 2340);
    ExpectRect(renderer.Sprite(0).rect, 0, 0, 1080, 2340);
    EXPECT_FLOAT_EQ(renderer.Sprite(0).tileW, 120);
    EXPECT_FLOAT_EQ(renderer.Sprite(0).tileH, 60);
    EXPECT_FLOAT_EQ(renderer.Text(1).minFontSize, 30);

    // A new screen shape is a new frame, even with the same draws.
    drawer.Collect(e);
    EXPECT_TRUE(drawer.Unchanged());
    e.Device().SetScreen({1080, 1920, {0, 0, 1080, 1920}});
    drawer.Collect(e);
    EXPECT_FALSE(drawer.Unchanged());
}

// A menu of `labels` buttons with long sprite paths and long rich-text labels.
void BuildMenu(engine::Engine& e, int labels) {
    Node& canvas = e.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<RectTransform>();
    for (int i = 0; i < labels; ++i) {
        Node& b = Ui(canvas, "Button" + std::to_string(i), {0, 30.0f * static_cast<float>(i)},
                     {400, 100});
        // The path is also too long for a string's inline buffer, so copying it into a fresh
        // string for each draw would show in the allocation count.
        Picture(b, "/a/rather/long/path/to/the/sprites/UI/button-" + std::to_string(i) + ".svg");
        auto& text = Ui(b, "Label", {0, 0}, {400, 100}).AddComponent<engine::Text>();
        text.richText = true;
        // Every run longer than a short string's inline buffer.
        text.text = "The order for table <b>number " + std::to_string(i) +
                    " of the evening</b> is <color=#ff8800>nearly ready to go out</color> to the "
                    "dining room";
    }
}

long AllocationsOfASteadyFrame(int labels) {
    engine::Engine e;
    e.RegisterScene(0, [labels](engine::Engine& w) { BuildMenu(w, labels); });
    e.LoadSceneNow(0);
    // The recording renderer would copy each draw into its list and add allocations of its own to
    // the count.
    video::NullRenderer renderer;
    video::SceneDrawer drawer;
    for (int i = 0; i < 3; ++i) drawer.DrawFrame(e, renderer);  // both frame records warmed up
    // Counting starts only now, so building the scene and growing the drawer's buffers stay out of
    // the figure.
    enginetest::CountAllocations count;
    drawer.DrawFrame(e, renderer);
    return count.Count();
}

// The scenes differ by 39 buttons, so even one allocation per button would set the two counts
// apart.
TEST(SceneDrawingCost, ASteadyFrameAllocatesNothingPerNode) {
    // Whatever the walk of the scene itself costs, the drawer adds nothing per node,
    // however many runs and long strings its labels hold.
    EXPECT_EQ(AllocationsOfASteadyFrame(40), AllocationsOfASteadyFrame(1));
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct RichCase {
    const char* name;
    const char* text;
    std::vector<std::string> runs;  // the texts of the runs, in order
};

class RichText : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichText, SplitsWhereTheStyleChanges) {
    const RichCase& c = GetParam();
    video::SceneDrawer drawer;
    // Seven is more than any case yields, so the splitter must also cut the list down to the runs
    // it found; for a text of tags alone that means to none.
    std::vector<TextRun> runs(7);  // leftovers of an earlier label are overwritten
    drawer.SplitRichText(c.text, TextRun{}, 1, runs);
    std::vector<std::string> texts;
    for (const auto& r : runs) texts.push_back(r.text);
    // Only the texts are compared, so a case shows where the runs divide; their colours and sizes
    // are checked on the drawn label.
    EXPECT_EQ(texts, c.runs);
}

// A closing colour tag goes back to the colour around it, so the nested case gives three runs and
// the last is not joined to the blue one. Bold closed and opened again with nothing between leaves
// the style the same, so "a" and "b" join. A tag the splitter does not know, or a colour that is
// not in hex, stays in the text along with its closing tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichText,
    ::testing::Values(RichCase{"Plain", "no tags", {"no tags"}},
                      RichCase{"NestedColours",
                               "<color=#ff0000>r<color=#0000ff>b</color>r</color>",
                               {"r", "b", "r"}},
                      RichCase{"SameStyleJoins", "<b>a</b><b>b</b>", {"ab"}},
                      RichCase{"UnknownTagIsText", "a <i>b</i>", {"a <i>b</i>"}},
                      RichCase{"BadColourIsText", "<color=red>x</color>", {"<color=red>x"}},
                      RichCase{"LoneAngle", "1 < 2", {"1 < 2"}},
                      RichCase{"OnlyTags", "<b></b>", {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
