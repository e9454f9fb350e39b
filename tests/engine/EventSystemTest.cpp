// Pointer input: hit testing in drawing order, clicks, selection and drags; the keys that
// stand for taps.

#include <gtest/gtest.h>

#include <optional>

#include "EngineTestSupport.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"

namespace {

using engine::Button;
using engine::Engine;
using engine::Image;
using engine::Node;
using engine::RectTransform;
using engine::Vec2;
using enginetest::kFrame;
using enginetest::Tap;

// On a 1080x1920 screen canvas:
//   Back  (340..740, 860..1060)
//   Front (540..940, 860..1060), drawn after Back
constexpr Vec2 kBackOnly{400, 960};
// Lies in the strip x 540..740 that both buttons share, so what is found here depends on the
// drawing order alone.
constexpr Vec2 kOverlap{640, 960};
// Past Back's right edge at 740 and short of Front's at 940.
constexpr Vec2 kFrontOnly{900, 960};
constexpr Vec2 kEmpty{100, 100};

// A canvas with two overlapping buttons and a click counter for each. The listeners hold
// references to the counters, so a scene has to stay where it was built: a copied or moved one
// would go on counting into the old object. The tables below build a new scene for each case,
// which starts both counts at zero.
struct ButtonScene {
    Engine engine;
    Node* canvas = nullptr;
    Node* back = nullptr;
    Node* front = nullptr;
    int backClicks = 0, frontClicks = 0;

    // Static, so that tests with an engine or a panel of their own can build the same button
    // around their own counter. The counter is captured by reference and must live as long as the
    // button can be clicked. The Image is what catches the pointer; with it disabled the button is
    // passed over.
    static Node& MakeButton(Node& parent, const char* name, Vec2 position, int& clicks) {
        Node& n = parent.AddChild(name);
        // The position runs from the parent's centre to the node's: {200, 0} on a canvas centred
        // at x 540 puts the centre at 740, and a width of 400 then gives 540..940.
        n.AddComponent<RectTransform>().Place({0.5f, 0.5f}, position, {400, 200});
        n.AddComponent<Image>();
        n.AddComponent<Button>().AddListener([&clicks] { ++clicks; });
        return n;
    }
    ButtonScene() {
        canvas = &engine.CreateNode("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<RectTransform>();
        // Siblings are drawn in the order they are made, so Front has to be made second to lie on
        // top.
        back = &MakeButton(*canvas, "Back", {0, 0}, backClicks);
        front = &MakeButton(*canvas, "Front", {200, 0}, frontClicks);
    }
    // Goes in as the last child, so it lies over whatever the canvas holds at the time of the
    // call. The half transparent image catches the pointer as a solid one would; without an image
    // the same rectangle lets it through.
    Node& Cover(bool withImage) {
        Node& cover = canvas->AddChild("Cover");
        cover.AddComponent<RectTransform>().Stretch();
        if (withImage) cover.AddComponent<Image>().color = {0, 0, 0, 0.5f};
        return cover;
    }
};

// A view over Back's left part (x 340..600) with a mask, and under it a picture that
// reaches over both buttons (x 340..940); inside the view, a second mask over x 500..700
// with a picture as large.
Node& MaskedView(ButtonScene& t, bool nested) {
    // The mask sits on View, which has no image, so View itself is not what a hit finds. Its
    // centre is 540 - 70 = 470.
    Node& view = t.canvas->AddChild("View");
    view.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {-70, 0}, {260, 200});
    view.AddComponent<engine::RectMask>();
    Node& inside = view.AddChild("Inside");
    // Placed from View's centre: 470 + 170 = 640, and 300 to each side gives 340..940. The part
    // past View's right edge at 600 is there for the mask to hide.
    inside.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {170, 0}, {600, 200});
    inside.AddComponent<Image>();
    // Together the masks leave x 500..600 for Deep. So 550 finds Deep, 450 is left of the inner
    // mask and finds Inside, and 650 is within the inner mask but past the outer one, which leaves
    // Front.
    if (nested) {
        Node& inner = view.AddChild("Inner");
        // Centre 470 + 130 = 600, half of it beyond the outer mask's edge.
        inner.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {130, 0}, {200, 200});
        inner.AddComponent<engine::RectMask>();
        Node& deep = inner.AddChild("Deep");
        // Centre 600 + 40 = 640, so without the masks it would cover exactly what Inside covers,
        // and being drawn later would win everywhere.
        deep.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {40, 0}, {600, 200});
        deep.AddComponent<Image>();
    }
    // The outer node is handed back so that a case can reach its mask and switch it off.
    return view;
}

TEST(EngineButtonInput, HitTestFindsTheTopmostNodeThatCatchesThePointer) {
    struct Case {
        const char* name;
        // Changes a newly built scene before the one hit test that follows.
        std::function<void(ButtonScene&)> setup;
        Vec2 point;
        const char* expected;  // nullptr: nothing
    };
    const std::vector<Case> cases = {
        {"later sibling is on top", [](ButtonScene&) {}, kOverlap, "Front"},
        {"only the back one there", [](ButtonScene&) {}, kBackOnly, "Back"},
        {"nothing that catches", [](ButtonScene&) {}, kEmpty, nullptr},
        {"inactive node is skipped", [](ButtonScene& t) { t.front->SetActive(false); }, kOverlap,
         "Back"},
        {"node under an inactive parent is skipped",
         [](ButtonScene& t) {
             // Inner is itself active and covers the whole canvas, so it would be hit at any point
             // if the test looked at a node's own flag and not at its parents'. The image belongs
             // on Inner for that reason: on Holder the case would only repeat the one before it.
             Node& holder = t.canvas->AddChild("Holder");
             holder.AddComponent<RectTransform>().Stretch();
             holder.AddChild("Inner").AddComponent<RectTransform>().Stretch();
             holder.Child(0)->AddComponent<Image>();
             holder.SetActive(false);
         },
         kOverlap, "Front"},
        {"raycast target off lets the pointer through",
         [](ButtonScene& t) { t.front->GetComponent<Image>()->raycastTarget = false; }, kOverlap,
         "Back"},
        {"disabled image lets the pointer through",
         [](ButtonScene& t) { t.front->GetComponent<Image>()->SetEnabled(false); }, kOverlap,
         "Back"},
        {"reordering siblings changes what is on top",
         [](ButtonScene& t) { t.back->SetAsLastSibling(); }, kOverlap, "Back"},
        {"a covering panel with an image is on top", [](ButtonScene& t) { t.Cover(true); },
         kBackOnly, "Cover"},
        {"a covering panel without an image is not", [](ButtonScene& t) { t.Cover(false); },
         kBackOnly, "Back"},
        {"what a mask shows catches the pointer", [](ButtonScene& t) { MaskedView(t, false); },
         kBackOnly, "Inside"},
        {"what a mask hides lets it through", [](ButtonScene& t) { MaskedView(t, false); },
         kFrontOnly, "Front"},
        {"a mask inside a mask shows what both show",
         [](ButtonScene& t) { MaskedView(t, true); },
         {550, 960},
         "Deep"},
        {"a mask inside a mask hides what it hides",
         [](ButtonScene& t) { MaskedView(t, true); },
         {450, 960},
         "Inside"},
        {"a mask inside a mask hides what the outer one hides",
         [](ButtonScene& t) { MaskedView(t, true); },
         {650, 960},
         "Front"},
        {"a mask switched off hides nothing",
         [](ButtonScene& t) {
             // With the mask off, Inside is caught over its full width, up to 940, which takes in
             // the point at 900.
             MaskedView(t, false).GetComponent<engine::RectMask>()->SetEnabled(false);
         },
         kFrontOnly, "Inside"},
        {"scaled node grows its rectangle",
         [](ButtonScene& t) {
             // Scaled about its centre at x 740, Front reaches 400 to each side, 340..1140, and so
             // covers the point at 400 that was Back's alone.
             t.front->SetLocalScale({2, 1, 1});
         },
         kBackOnly, "Front"},
    };
    for (const Case& c : cases) {
        ButtonScene t;
        c.setup(t);
        // No frame has run since the setup, so the hit test has to work from the tree as it stands
        // and not from rectangles or an order kept from an earlier frame.
        Node* hit = t.engine.Events().HitTest(t.engine, c.point);
        if (!c.expected)
            EXPECT_EQ(hit, nullptr) << c.name;
        else
            EXPECT_TRUE(hit && hit->name == c.expected)
                << c.name << ": got " << (hit ? hit->name : "nothing");
    }
}

TEST(EngineButtonInput, ClicksGoToTheButtonUnderBothPressAndRelease) {
    struct Case {
        const char* name;
        // Runs before the press, while whileHeld runs between press and release. The two tell a
        // button that could not be pressed from one that was pressed and then lost its click.
        std::function<void(ButtonScene&)> setup;
        Vec2 press, release;
        // Clicks expected on each button. Both are checked in every case, so a click that lands on
        // the wrong button fails too.
        int back, front;
        std::function<void(ButtonScene&)> whileHeld = nullptr;
        bool moves = true;  // the pointer is seen at the release point before it lets go
    };
    // A release elsewhere clicks neither button, not even the one it lands on. The wobble of 5
    // units each way is still a tap. The non-interactable Front expects 0 for Back as well: the
    // press stops at Front and does not fall through to the button beneath.
    const std::vector<Case> cases = {
        {"tap on the topmost button", [](ButtonScene&) {}, kOverlap, kOverlap, 0, 1},
        {"tap on the back button", [](ButtonScene&) {}, kBackOnly, kBackOnly, 1, 0},
        {"release on another button", [](ButtonScene&) {}, kBackOnly, kFrontOnly, 0, 0},
        {"release on another button without a move", [](ButtonScene&) {}, kBackOnly, kFrontOnly, 0,
         0, nullptr, false},
        {"release off every button without a move", [](ButtonScene&) {}, kBackOnly, kEmpty, 0, 0,
         nullptr, false},
        {"release off every button", [](ButtonScene&) {}, kBackOnly, kEmpty, 0, 0},
        {"small wobble still clicks",
         [](ButtonScene&) {},
         kBackOnly,
         {kBackOnly.x + 5, kBackOnly.y + 5},
         1,
         0},
        {"non-interactable button swallows the press",
         [](ButtonScene& t) { t.front->GetComponent<Button>()->interactable = false; }, kOverlap,
         kOverlap, 0, 0},
        {"covering panel blocks", [](ButtonScene& t) { t.Cover(true); }, kBackOnly, kBackOnly, 0,
         0},
        {"panel without an image does not", [](ButtonScene& t) { t.Cover(false); }, kBackOnly,
         kBackOnly, 1, 0},
        {"a label on the button clicks the button",
         [](ButtonScene& t) {
             // The label's image is what the pointer hits, and the label has no Button, so the
             // press must be passed up to its parent. Inset by 20, it spans x 360..720 and covers
             // the point at 400.
             Node& label = t.back->AddChild("Label");
             label.AddComponent<RectTransform>().Stretch(20, 20, 20, 20);
             label.AddComponent<Image>();
         },
         kBackOnly, kBackOnly, 1, 0},
        {"button made non-interactable while held", [](ButtonScene&) {}, kBackOnly, kBackOnly, 0, 0,
         [](ButtonScene& t) { t.back->GetComponent<Button>()->interactable = false; }},
        {"button deactivated while held", [](ButtonScene&) {}, kOverlap, kOverlap, 0, 0,
         [](ButtonScene& t) { t.front->SetActive(false); }},
    };
    for (const Case& c : cases) {
        ButtonScene t;
        c.setup(t);
        t.engine.Events().PointerDown(c.press);
        // The press gets a frame of its own, so that whileHeld acts on a button that is already
        // held.
        t.engine.Frame(kFrame);
        if (c.whileHeld) c.whileHeld(t);
        // Left out in some cases, so that the release itself is the first news of the new
        // position. The event system must then compare the release point with the press and not
        // rely on the last move.
        if (c.moves) t.engine.Events().PointerMove(c.release);
        t.engine.Events().PointerUp(c.release);
        t.engine.Frame(kFrame);
        EXPECT_EQ(t.backClicks, c.back) << c.name;
        EXPECT_EQ(t.frontClicks, c.front) << c.name;
    }
}

// Puts the scene's members within direct reach of the tests. The framework makes a new fixture for
// each test, so counts and selection do not carry over.
struct EngineButtons : ::testing::Test, ButtonScene {};

TEST_F(EngineButtons, PressSelectsTheButtonAndAPressOnNothingClearsIt) {
    engine.Events().PointerDown(kBackOnly);
    engine.Frame(kFrame);
    // Selection comes with the press, a click with the release; the counter checks around this
    // line keep the two apart.
    EXPECT_EQ(engine.Events().CurrentSelected(), back);
    EXPECT_EQ(backClicks, 0);  // not before the release
    engine.Events().PointerUp(kBackOnly);
    engine.Frame(kFrame);
    EXPECT_EQ(backClicks, 1);
    EXPECT_EQ(engine.Events().CurrentSelected(), back);
    // The point has no node that catches it, and that is enough to drop the selection.
    Tap(engine, kEmpty);
    EXPECT_EQ(engine.Events().CurrentSelected(), nullptr);
}

// A press the system takes away (a touch the browser cancels) ends there: the button under
// the finger is not clicked, and the next tap is a tap as ever.
TEST_F(EngineButtons, ACanceledPressClicksNothing) {
    engine.Events().PointerDown(kBackOnly);
    engine.Frame(kFrame);
    engine.Events().PointerCancel(kBackOnly);
    // The cancel is given a frame before the stray release, which therefore meets an event system
    // with no press under way and has to be ignored.
    engine.Frame(kFrame);
    EXPECT_EQ(backClicks, 0);
    engine.Events().PointerUp(kBackOnly);  // a stray release after it
    engine.Frame(kFrame);
    EXPECT_EQ(backClicks, 0);
    Tap(engine, kBackOnly);
    EXPECT_EQ(backClicks, 1);
}

TEST_F(EngineButtons, CanvasWithHigherSortingOrderIsOnTopWhateverItsRootOrder) {
    Node& overlay = engine.CreateNode("Overlay");
    overlay.AddComponent<engine::Canvas>().sortingOrder = 10;
    overlay.AddComponent<RectTransform>();
    // As a later root the overlay could win by root order alone. Moved to the front, it can be on
    // top only through its sorting order of 10.
    overlay.SetSiblingIndex(0);  // first root, still drawn last
    Node& shade = overlay.AddChild("Shade");
    shade.AddComponent<RectTransform>().Stretch();
    shade.AddComponent<Image>();
    EXPECT_EQ(engine.Events().HitTest(engine, kBackOnly), &shade);
    Tap(engine, kBackOnly);
    EXPECT_EQ(backClicks, 0);
    // With the overlay gone the same tap reaches Back, which shows that the shade took the one
    // before.
    overlay.SetActive(false);
    Tap(engine, kBackOnly);
    EXPECT_EQ(backClicks, 1);
}

TEST(EngineDrawingOrder, RootsFollowSortingOrderStablyHoweverManyThereAre) {
    // Three roots come out right even from a sort that is not stable, since such sorts often keep
    // ties in place on short lists. Forty give many equal orders in a list long enough to show it.
    for (int roots : {3, 40}) {
        Engine engine;
        for (int i = 0; i < roots; ++i) {
            Node& r = engine.CreateNode("Root" + std::to_string(i));
            // Every fourth root goes without a canvas and is expected to sort as order 0: Root3
            // belongs after Root0 and before Root1, whose order is 1.
            if (i % 4 != 3)
                r.AddComponent<engine::Canvas>().sortingOrder = (i * 7) % 3;  // 0, 1, 2, ...
            r.AddChild("Child" + std::to_string(i));
        }
        std::vector<std::pair<int, int>> seen;  // (sorting order, creation index) of each root
        engine::ForEachDrawnNode(engine, [&](Node& n, const engine::Canvas* canvas) {
            // Children are checked here and left out of the list, which is meant for roots.
            // Dropping "Root" and "Child" from the names leaves the numbers, and these must match.
            if (n.Parent()) {
                // Children come right after their root, with its canvas.
                EXPECT_EQ(n.Parent()->name.substr(4), n.name.substr(5));
                EXPECT_EQ(canvas, n.Parent()->GetComponent<engine::Canvas>());
                return;
            }
            // Pairs compare by sorting order first and creation index second, so a sorted list
            // means that roots of equal order kept the order they were made in: (0, 0), (0, 3),
            // (0, 6), (0, 7) and so on.
            seen.push_back({canvas ? canvas->sortingOrder : 0, std::stoi(n.name.substr(4))});
        });
        // Checked first, because an empty or short list could be sorted as well.
        ASSERT_EQ(seen.size(), static_cast<size_t>(roots));
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << roots << " roots";
    }
}

TEST_F(EngineButtons, ListenerThatDestroysItsButtonOrLoadsAScene) {
    Button* b = back->GetComponent<Button>();
    int later = 0;
    // Runs second, after the listener that counts. It still uses its button after destroying it,
    // so the component has to stay usable until the listener returns.
    b->AddListener([&] {
        engine::Destroy(*back);
        b->RemoveAllListeners();
    });
    // Must not run once its button is destroyed. The second half of the test shows that clearing
    // the list alone would not stop it, so it is the destruction that ends the click.
    b->AddListener([&] { ++later; });
    Tap(engine, kBackOnly);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(engine.Find("Back"), nullptr);

    // A listener that swaps the listeners: this click runs the old list, the next the new.
    Button* f = front->GetComponent<Button>();
    std::vector<std::string> heard;
    // Takes away the counting listener too, leaving just the ones that write to the list.
    f->RemoveAllListeners();
    // The listener goes on using its captures after clearing the list it stands in. The click
    // under way must therefore keep the old listeners alive until it is through with them.
    f->AddListener([&] {
        heard.push_back("first");
        f->RemoveAllListeners();
        f->AddListener([&] { heard.push_back("replacement"); });
    });
    f->AddListener([&] { heard.push_back("second"); });
    Tap(engine, kFrontOnly);
    Tap(engine, kFrontOnly);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "replacement"}));
}

// Two clicks of a mouse, or two taps, can reach the game in one frame.
TEST(EngineButtonInput, PressesInOneFrameClickOncePerPressAndNotAfterASceneLoadIsAsked) {
    struct Case {
        const char* name;
        bool loadsScene;
        // Sends all its events before the single frame that follows, so the order within one frame
        // is what is tested.
        std::function<void(engine::EventSystem&)> input;
        int clicks;
    };
    // Two full taps give two clicks, but a click that asks for a scene load shuts out the second.
    // A release without a press of its own adds nothing, and two presses in a row count as one.
    const std::vector<Case> cases = {
        {"two taps on a button that stays", false,
         [](engine::EventSystem& e) {
             e.PointerDown(kBackOnly);
             e.PointerUp(kBackOnly);
             e.PointerDown(kBackOnly);
             e.PointerUp(kBackOnly);
         },
         2},
        {"two taps on a button that loads a scene", true,
         [](engine::EventSystem& e) {
             e.PointerDown(kBackOnly);
             e.PointerUp(kBackOnly);
             e.PointerDown(kBackOnly);
             e.PointerUp(kBackOnly);
         },
         1},
        {"a press released twice", false,
         [](engine::EventSystem& e) {
             e.PointerDown(kBackOnly);
             e.PointerUp(kBackOnly);
             e.PointerUp(kBackOnly);
         },
         1},
        {"a second press before the first lets go", false,
         [](engine::EventSystem& e) {
             e.PointerDown(kBackOnly);
             e.PointerDown(kBackOnly);
             e.PointerUp(kBackOnly);
             e.PointerUp(kBackOnly);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine world;
        // The scenes build nothing; they are registered so that LoadScene(1) has a scene to go to.
        world.RegisterScene(0, [](Engine&) {});
        world.RegisterScene(1, [](Engine&) {});
        Node& root = world.CreateNode("Canvas");
        root.AddComponent<engine::Canvas>();
        root.AddComponent<RectTransform>();
        int clicks = 0;
        Node& button = ButtonScene::MakeButton(root, "Back", {0, 0}, clicks);
        // Added after the counting listener, so the click that asks for the load is itself counted
        // and the expected number is 1, not 0.
        if (c.loadsScene)
            button.GetComponent<Button>()->AddListener([&world] { world.LoadScene(1); });
        c.input(world.Events());
        world.Frame(kFrame);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// A real double click's two clicks come some 0.2 s apart, frames apart: the first one's
// scene load has been built by the time the second arrives, and a button of the new scene
// may lie under it.
TEST(EngineButtonInput, TheSecondClickOfADoubleClickThatLoadedASceneDoesNotActOnTheNewOne) {
    using engine::Shortcut;
    struct Case {
        const char* name;
        double after;  // unscaled seconds from the first press to the second
        Vec2 at;
        bool byKey;
        bool paused;  // the game stands still (an ad, a hidden window) as the second comes
        int clicks;   // of the new scene's button under the second press
        bool clickLoads = true;  // else the scene comes the frame after, asked by no click
    };
    // Three things have to hold for the second press to be dropped: it comes soon, it lands near
    // the first, and a click asked for the load. The other cases break one each, or use a key, and
    // then the click counts. {20, -15} is 25 units away and still near.
    const std::vector<Case> cases = {
        {"the same spot 0.18 s later", 0.18, kBackOnly, false, false, 0},
        {"a few units off 0.18 s later", 0.18, kBackOnly + Vec2{20, -15}, false, false, 0},
        {"the same spot 0.18 s later under a pause", 0.18, kBackOnly, false, true, 0},
        {"elsewhere 0.18 s later", 0.18, kFrontOnly, false, false, 1},
        {"the same spot once the double-click time is over", 0.5, kBackOnly, false, false, 1},
        {"a key for the same button 0.18 s later", 0.18, kBackOnly, true, false, 1},
        {"the same spot 0.18 s later, the scene asked for by no click", 0.18, kBackOnly, false,
         false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine world;
        int oldClicks = 0, underClicks = 0, elsewhereClicks = 0;
        world.RegisterScene(0, [&](Engine& e) {
            Node& root = e.CreateNode("Canvas");
            root.AddComponent<engine::Canvas>();
            root.AddComponent<RectTransform>();
            // Old and the next scene's Under share one rectangle, so a press on the same spot
            // would click Under if nothing held it back.
            ButtonScene::MakeButton(root, "Old", {0, 0}, oldClicks)
                .GetComponent<Button>()
                ->AddListener([&e, &c] {
                    if (c.clickLoads) e.LoadScene(1);
                });
        });
        world.RegisterScene(1, [&](Engine& e) {
            Node& root = e.CreateNode("Canvas");
            root.AddComponent<engine::Canvas>();
            root.AddComponent<RectTransform>();
            ButtonScene::MakeButton(root, "Under", {0, 0}, underClicks)
                .AddComponent<engine::KeyShortcut>()
                .key = Shortcut::Confirm;
            // Centred at x 1040 it spans 840..1240, so 900 is on it and clear of Under, which ends
            // at 740.
            ButtonScene::MakeButton(root, "Elsewhere", {500, 0}, elsewhereClicks);
        });
        world.LoadSceneNow(0);
        world.Events().PointerDown(kBackOnly);
        world.Events().PointerUp(kBackOnly);
        world.Frame(kFrame);
        // Read after the frame that handled the first press, so the time measured runs from frame
        // to frame.
        const double firstPress = world.UnscaledTime();
        // Here the click leaves the scene alone and the load is asked for from outside, one frame
        // later. The second press still comes after the same 0.18 s, so the only difference is who
        // asked.
        if (!c.clickLoads) {
            world.LoadScene(1);
            world.Frame(kFrame);
        }
        // Without these two the rest would prove nothing: a missed first click or a scene not yet
        // swapped would also leave the new buttons at zero.
        ASSERT_EQ(oldClicks, 1);
        ASSERT_EQ(world.ActiveSceneIndex(), 1);
        // Optional, because the hold should exist in just one case and has to end before the last
        // tap. Unscaled time runs on under it, so the loop below still finishes.
        std::optional<engine::GamePause> pause;
        if (c.paused) pause.emplace(world.Pause());
        // Frames pass until the next one is the one the second press comes in.
        while (world.UnscaledTime() + kFrame < firstPress + c.after - kFrame / 2)
            world.Frame(kFrame);
        if (c.byKey) {
            // The key's tap goes to Under's centre, not to the spot of the first press, and is
            // expected to click even within the double-click time.
            world.Events().KeyPress(Shortcut::Confirm);
        } else {
            world.Events().PointerDown(c.at);
            world.Events().PointerUp(c.at);
        }
        world.Frame(kFrame);
        // Confirms that the loop stopped a frame early, as meant, and that this frame brought the
        // time to the one in the table, to within half a frame.
        EXPECT_NEAR(world.UnscaledTime() - firstPress, c.after, kFrame / 2);
        const int clicks = c.at.x == kFrontOnly.x ? elsewhereClicks : underClicks;
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(underClicks + elsewhereClicks, c.clicks) << "no other button clicks";
        // The press held back goes nowhere, and the next tap there, later, clicks.
        pause.reset();
        // Half a second is past the double-click time, as the 0.5 case shows, so the press must
        // now count.
        world.Advance(0.5);
        Tap(world, c.at);
        EXPECT_EQ(underClicks + elsewhereClicks, c.clicks + 1);
    }
}

struct EngineScrolling : ::testing::Test {
    Engine engine;
    Node* content = nullptr;
    engine::ScrollRect* scroll = nullptr;
    int clicks = 0;

    void SetUp() override {
        Node& canvas = engine.CreateNode("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<RectTransform>();
        // Viewport 40..1040 x 160..760, content inside, one button in the middle.
        Node& view = canvas.AddChild("Scroll");
        // The centre lies 500 below the canvas centre, at (540, 460).
        view.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, -500}, {1000, 600});
        view.AddComponent<Image>();
        scroll = &view.AddComponent<engine::ScrollRect>();
        content = &view.AddChild("Content");
        // 2000 high in a view of 600 leaves 700 to move either way, far more than the short drags
        // here use, so they do not come near an end.
        content->AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {1000, 2000});
        scroll->content = engine::Ref<Node>(content);
        // Keeps the content where the drag left it, so that positions can be compared exactly. The
        // inertia test turns it back on.
        scroll->inertia = false;
        Node& item = content->AddChild("Item");
        item.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {300, 150});
        item.AddComponent<Image>();
        item.AddComponent<Button>().AddListener([this] { ++clicks; });
    }
};

TEST_F(EngineScrolling, DragBeyondTheThresholdMovesTheContentAndCancelsTheClick) {
    const Vec2 start{540, 460};
    engine.Events().PointerDown(start);
    engine.Frame(kFrame);
    EXPECT_EQ(engine.Events().CurrentSelected(), engine.Find("Item"));
    engine.Events().PointerMove({540, 466});  // within the threshold: nothing moves
    engine.Frame(kFrame);
    EXPECT_EQ(content->rectTransform()->AnchoredPosition(), (Vec2{0, 0}));
    EXPECT_FALSE(scroll->Dragging());
    // 30 units from the press. The content moves by all 30, so the first units are made up once
    // the threshold is passed and not lost.
    engine.Events().PointerMove({540, 490});
    engine.Frame(kFrame);
    EXPECT_TRUE(scroll->Dragging());
    EXPECT_EQ(content->rectTransform()->AnchoredPosition(), (Vec2{0, 30}));
    engine.Events().PointerMove({540, 540});
    // The item has moved up by 80 with the finger, so the release is over it still. No click comes
    // because of the drag, not because the pointer left the item.
    engine.Events().PointerUp({540, 540});
    engine.Frame(kFrame);
    EXPECT_FALSE(scroll->Dragging());
    EXPECT_EQ(content->rectTransform()->AnchoredPosition(), (Vec2{0, 80}));
    EXPECT_EQ(clicks, 0);
    // Horizontal movement is dropped for a vertical-only view.
    scroll->horizontal = false;
    engine.Events().PointerDown({540, 540});
    // 60 across and 20 up: the content goes from y 80 to 100 and x stays 0.
    engine.Events().PointerMove({600, 560});
    engine.Events().PointerUp({600, 560});
    engine.Frame(kFrame);
    EXPECT_EQ(content->rectTransform()->AnchoredPosition(), (Vec2{0, 100}));
}

TEST_F(EngineScrolling, ACanceledDragLetsTheViewGoWithoutAClick) {
    engine.Events().PointerDown({540, 460});
    engine.Events().PointerMove({540, 490});
    engine.Frame(kFrame);
    ASSERT_TRUE(scroll->Dragging());
    engine.Events().PointerCancel({540, 490});
    engine.Frame(kFrame);
    EXPECT_FALSE(scroll->Dragging());
    EXPECT_EQ(clicks, 0);
    // The drag left the content 30 higher, so the item's centre is now at 490.
    Tap(engine, {540, 460 + 30});
    EXPECT_EQ(clicks, 1) << "the view takes taps again";
}

TEST_F(EngineScrolling, TapWithoutDragStillClicksTheItem) {
    Tap(engine, {540, 460});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(content->rectTransform()->AnchoredPosition(), (Vec2{0, 0}));
}

TEST_F(EngineScrolling, InertiaKeepsTheContentMovingAfterRelease) {
    scroll->inertia = true;
    // Below the item, which spans y 385..535, so the press is caught by the view's own image.
    engine.Events().PointerDown({540, 300});
    engine.Frame(kFrame);
    // Steady steps of 20 per frame give the view a speed to go on with. The release is where the
    // last move was, at 400, and adds no jump.
    for (int i = 1; i <= 5; ++i) {
        engine.Events().PointerMove({540, 300.0f + 20.0f * static_cast<float>(i)});
        engine.Frame(kFrame);
    }
    engine.Events().PointerUp({540, 400});
    engine.Frame(kFrame);
    float released = content->rectTransform()->AnchoredPosition().y;
    engine.Advance(0.5);
    float later = content->rectTransform()->AnchoredPosition().y;
    EXPECT_GT(later, released);
    engine.Advance(10);
    // Exactly zero: the speed has to come to an end and not just shrink.
    EXPECT_EQ(scroll->velocity, (Vec2{0, 0}));
}

}  // namespace

namespace {

// A panel that opens over the buttons with a button of its own where the finger is.
struct OpeningPanel : ButtonScene {
    Node* panel = nullptr;
    int panelClicks = 0;
    OpeningPanel() {
        // Made last, so the panel covers both buttons. Its own button has Back's rectangle, so a
        // press at 400 would click Menu, or Back if the panel let it through.
        panel = &Cover(true);
        panel->AddComponent<engine::TapDelay>().seconds = 0.3f;
        MakeButton(*panel, "Menu", {0, 0}, panelClicks);
        // Built closed, so that a test's SetActive(true) is the opening from which the delay
        // counts.
        panel->SetActive(false);
    }
};

TEST(EngineTapDelay, APanelTakesNoTapsInItsFirstMoments) {
    struct Case {
        const char* name;
        double pressAfter;  // seconds after the panel opened
        int panelClicks;
    };
    const Case cases[] = {
        {"at once", 0, 0},
        {"halfway", 0.15, 0},
        {"a frame short", 0.3 - kFrame, 0},
        {"when the delay is over", 0.3, 1},
        {"later", 1.0, 1},
    };
    for (const Case& c : cases) {
        OpeningPanel t;
        t.panel->SetActive(true);
        // Steps much finer than a frame bring the time close to the one asked for, which matters
        // for the case that ends a frame short of 0.3.
        t.engine.Advance(c.pressAfter, 1.0 / 600);
        t.engine.Events().PointerDown(kBackOnly);
        t.engine.Events().PointerUp(kBackOnly);
        // Handles the press without adding time. A normal frame could carry the early press past
        // the end of the delay.
        t.engine.Frame(0);
        EXPECT_EQ(t.panelClicks, c.panelClicks) << c.name;
        EXPECT_EQ(t.backClicks, 0) << c.name << ": the panel covers the button under it all along";
    }
}

TEST(EngineTapDelay, APressMadeWhileHeldDoesNotClickOnReleaseLater) {
    OpeningPanel t;
    t.panel->SetActive(true);
    t.engine.Events().PointerDown(kBackOnly);
    t.engine.Frame(kFrame);
    // Held well past the 0.3 s delay. The press was made too early, and waiting with the finger
    // down does not make up for it.
    t.engine.Advance(0.5);
    t.engine.Events().PointerUp(kBackOnly);
    t.engine.Frame(kFrame);
    EXPECT_EQ(t.panelClicks, 0);
    // Each opening holds again.
    t.panel->SetActive(false);
    // A frame with the panel closed, so that the next opening is a new one with a full delay.
    t.engine.Frame(kFrame);
    t.panel->SetActive(true);
    Tap(t.engine, kBackOnly);
    EXPECT_EQ(t.panelClicks, 0);
}

// A key stands for a tap at the centre of the node marked for it: whatever would take that
// tap takes the key's, and the node drawn last among those marked gets it.
struct KeyScene : ButtonScene {
    Node* row = nullptr;
    int rowClicks[3] = {0, 0, 0};
    KeyScene() {
        row = &canvas->AddChild("Row");
        row->AddComponent<RectTransform>().Stretch();
        row->AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Numbered;
        // The buttons are 400 wide but 300 apart, so neighbours overlap: A 40..440, B 340..740, C
        // 640..1040. Their centres at 240, 540 and 840 are each covered by one button only, so a
        // key's tap there is not taken by a neighbour.
        for (int i = 0; i < 3; ++i)
            MakeButton(*row,
                       i == 0   ? "A"
                       : i == 1 ? "B"
                                : "C",
                       {-300.0f + 300.0f * i, -600}, rowClicks[i]);
        // Both buttons carry the same key on purpose, so that drawing order has to settle which
        // one gets it.
        back->AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Back;
        front->AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Back;
    }
    void Key(engine::Shortcut key, int number = 0) {
        engine.Events().KeyPress(key, number);
        engine.Frame(kFrame);
    }
};

TEST(EngineKeys, ANumberTapsThatActiveChildAndAKeyTheTopmostMarkedNode) {
    struct Case {
        const char* name;
        std::function<void(KeyScene&)> act;
        // Expected clicks on all five buttons, so a tap that goes astray shows up as well.
        int a, b, c, back, front;
    };
    using engine::Shortcut;
    const std::vector<Case> cases = {
        {"1 taps the first child", [](KeyScene& t) { t.Key(Shortcut::Numbered, 1); }, 1, 0, 0, 0,
         0},
        {"3 taps the third", [](KeyScene& t) { t.Key(Shortcut::Numbered, 3); }, 0, 0, 1, 0, 0},
        {"an inactive child is not counted",
         [](KeyScene& t) {
             // With B out, the second of the active children is C.
             t.row->Child(1)->SetActive(false);
             t.Key(Shortcut::Numbered, 2);
         },
         0, 0, 1, 0, 0},
        {"the children count in reading order: rows from the top, each from the left",
         [](KeyScene& t) {
             // C, last of the children, moves up a row above A and B.
             t.row->Child(2)->rectTransform()->Place({0.5f, 0.5f}, {0, -300}, {400, 200});
             // The order is now C, A, B, so 1 clicks C once and the two presses of 3 click B
             // twice.
             t.Key(Shortcut::Numbered, 1);
             t.Key(Shortcut::Numbered, 3);
             t.Key(Shortcut::Numbered, 3);
         },
         0, 2, 1, 0, 0},
        {"a number past the children taps nothing",
         [](KeyScene& t) { t.Key(Shortcut::Numbered, 4); }, 0, 0, 0, 0, 0},
        {"the later drawn of two marked nodes gets the key",
         [](KeyScene& t) { t.Key(Shortcut::Back); }, 0, 0, 0, 0, 1},
        {"an inactive marked node is passed over",
         [](KeyScene& t) {
             t.front->SetActive(false);
             t.Key(Shortcut::Back);
         },
         0, 0, 0, 1, 0},
        {"a key nothing is marked for taps nothing", [](KeyScene& t) { t.Key(Shortcut::Confirm); },
         0, 0, 0, 0, 0},
        {"a cover over the node takes the key's tap",
         [](KeyScene& t) {
             // Added after Row, Front and Back, so its image lies over the centre of each.
             t.Cover(true);
             t.Key(Shortcut::Numbered, 1);
             t.Key(Shortcut::Back);
         },
         0, 0, 0, 0, 0},
        {"a button that is not interactable is not clicked",
         [](KeyScene& t) {
             t.row->Child(0)->GetComponent<Button>()->interactable = false;
             t.Key(Shortcut::Numbered, 1);
         },
         0, 0, 0, 0, 0},
        {"a key while a finger is down does not cut into its press",
         [](KeyScene& t) {
             // The number key comes while Back is held and is dropped, not kept for later: A stays
             // at 0 and Back still gets its click on release.
             t.engine.Events().PointerDown(kBackOnly);
             t.engine.Frame(kFrame);
             t.Key(Shortcut::Numbered, 1);
             t.engine.Events().PointerUp(kBackOnly);
             t.engine.Frame(kFrame);
         },
         0, 0, 0, 1, 0},
        {"each press of a key is one tap",
         [](KeyScene& t) {
             t.Key(Shortcut::Numbered, 2);
             t.Key(Shortcut::Numbered, 2);
         },
         0, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        KeyScene t;
        c.act(t);
        EXPECT_EQ(t.rowClicks[0], c.a) << c.name;
        EXPECT_EQ(t.rowClicks[1], c.b) << c.name;
        EXPECT_EQ(t.rowClicks[2], c.c) << c.name;
        EXPECT_EQ(t.backClicks, c.back) << c.name;
        EXPECT_EQ(t.frontClicks, c.front) << c.name;
    }
}

TEST(EngineKeys, APanelThatHasJustOpenedTakesNoKeysEither) {
    OpeningPanel t;
    Node& menu = *t.panel->Child(0);
    menu.AddComponent<engine::KeyShortcut>().key = engine::Shortcut::Confirm;
    t.panel->SetActive(true);
    // Pressed before a frame has passed since the opening. The key stands for a tap, so the same
    // delay holds it back.
    t.engine.Events().KeyPress(engine::Shortcut::Confirm);
    t.engine.Frame(kFrame);
    EXPECT_EQ(t.panelClicks, 0);
    // With the frame already run this is more than the 0.3 s delay, so the second key press
    // counts.
    t.engine.Advance(0.3);
    t.engine.Events().KeyPress(engine::Shortcut::Confirm);
    t.engine.Frame(kFrame);
    EXPECT_EQ(t.panelClicks, 1);
    EXPECT_EQ(t.backClicks, 0);
}

}  // namespace
