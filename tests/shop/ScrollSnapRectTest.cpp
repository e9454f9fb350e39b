// The paged scroll view: page placement, where a drag comes to rest, the glide step and
// the page buttons and icons.

#include <gtest/gtest.h>

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"
#include "shop/ScrollSnapRect.h"

namespace {

using engine::Button;
using engine::DragEvent;
using engine::Engine;
using engine::Image;
using engine::Node;
using engine::RectTransform;
using engine::ScrollRect;
using engine::Vec2;
using shop::ScrollSnapRect;

// Checks how a scroll view's content snaps to whole pages, using real engine scenes without a
// window. Each test builds a PagedScene, drives it by direct drag calls, pointer events or button
// clicks, then lets frames run so that the glide can move the content. Results are read from two
// places: the content's anchored position, which changes as frames run, and the static page index,
// which changes as soon as a page is requested. That index is shared by all scenes in the process,
// so construction resets it. A fresh scene glides from page 0 to page 1 by itself, which is why
// many tests settle first.
constexpr double kFrame = 1.0 / 60.0;

// A canvas with a scroll view one page (600x400) in size, its content holding `pages`
// pages, a row of page icons and next/previous buttons.
struct PagedScene {
    // Owns the nodes and components that the raw pointers below refer to, so those pointers are
    // valid only as long as this scene lives.
    Engine engine;
    Node* scroll = nullptr;
    Node* content = nullptr;
    Node* icons = nullptr;
    Node* next = nullptr;
    Node* prev = nullptr;
    ScrollRect* rect = nullptr;
    ScrollSnapRect* snap = nullptr;

    // Both direction flags can be set or cleared independently, which lets a test build the
    // contradictory combinations as well.
    struct Options {
        bool horizontal = true;
        bool vertical = false;
        bool withIcons = false;
        int icons = -1;  // -1: one per page
    };
    // A separate constructor rather than a default argument, because common compilers reject
    // Options{} as a default argument here: its member initializers are not usable until the
    // enclosing struct is complete.
    explicit PagedScene(int pages) : PagedScene(pages, Options{}) {}
    PagedScene(int pages, Options options) {
        // The page index is static and keeps the value the previous scene left. Without this
        // reset, a scene built after one that ended on page 2 would start from there.
        ScrollSnapRect::_currentPage = 0;
        Node& canvas = engine.CreateNode("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<RectTransform>();
        scroll = &canvas.AddChild("ScrollSnap");
        scroll->AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {600, 400});
        // A finger that lands on the view starts a drag of it.
        scroll->AddComponent<Image>();
        rect = &scroll->AddComponent<ScrollRect>();
        rect->horizontal = options.horizontal;
        rect->vertical = options.vertical;
        content = &scroll->AddChild("PanelHolder");
        content->AddComponent<RectTransform>();
        rect->content = content;
        for (int i = 0; i < pages; ++i)
            content->AddChild("Page" + std::to_string(i)).AddComponent<RectTransform>();
        // The icon row exists in each scene, but the snap is given it only when withIcons is set,
        // so by default paging runs without icons.
        icons = &canvas.AddChild("Icons");
        icons->AddComponent<RectTransform>();
        const int iconCount = options.icons < 0 ? pages : options.icons;
        for (int i = 0; i < iconCount; ++i) icons->AddChild("Icon").AddComponent<Image>();
        next = &canvas.AddChild("Next");
        next->AddComponent<RectTransform>();
        next->AddComponent<Button>();
        prev = &canvas.AddChild("Prev");
        prev->AddComponent<RectTransform>();
        prev->AddComponent<Button>();

        snap = &scroll->AddComponent<ScrollSnapRect>();
        snap->nextButton = next;
        snap->prevButton = prev;
        if (options.withIcons) {
            snap->unselectedPage = {"ui/dot", "dot.png"};
            snap->selectedPage = {"ui/dot_on", "dot_on.png"};
            snap->pageSelectionIcons = icons;
        }
        // Comes last because the pages, buttons and icon settings above have to be in place when
        // it runs. Tests that check the layout read it straight after construction, before any
        // frame.
        snap->loadScroll();
    }
    // Content moves opposite to the pages: bringing the page at x = 600 to the centre puts the
    // content at x = -600.
    Vec2 ContentAt() const { return content->GetComponent<RectTransform>()->AnchoredPosition(); }
    Vec2 PageAt(int i) const {
        return content->Child(i)->GetComponent<RectTransform>()->AnchoredPosition();
    }
    // A drag of `distance` units towards the next page over `seconds`, in frames.
    void Drag(float distance, double seconds, bool horizontal = true) {
        // Feeds the scroll view directly, bypassing hit testing. For 150 units in 0.2 s, 0.2 /
        // kFrame rounds to 12 frames, giving 12 moves of 12.5 units. One more frame runs before
        // the release, so the drag lasts 13 frames, about 0.217 s; keep that in mind when choosing
        // a duration near a time limit.
        rect->BeginDrag({});
        const int frames = std::max(1, static_cast<int>(seconds / kFrame + 0.5));
        const float step = distance / static_cast<float>(frames);
        // The next page lies to the right or below, so the content has to move left (negative x)
        // or up (positive y) to reach it.
        const Vec2 delta = horizontal ? Vec2{-step, 0} : Vec2{0, step};
        engine.Frame(kFrame);
        rect->Drag({{}, delta});
        for (int f = 1; f < frames; ++f) {
            engine.Frame(kFrame);
            rect->Drag({{}, delta});
        }
        engine.Frame(kFrame);
        rect->EndDrag({});
    }
    // The same drag by a finger: pressed on the view (above the icons, which sit at its
    // centre), moved a frame at a time through the event system, released where it ended.
    void FingerDrag(float distance, double seconds) {
        engine::Rect r;
        // A failed ASSERT returns from this method only; the calling test carries on with no drag
        // made.
        ASSERT_TRUE(engine::CanvasRectOf(*scroll, engine::CanvasOf(*scroll), r));
        const Vec2 start{r.x + r.width / 2, r.y + r.height * 0.75f};
        engine::EventSystem& events = engine.Events();
        events.PointerDown(start);
        engine.Frame(kFrame);
        const int frames = std::max(1, static_cast<int>(seconds / kFrame + 0.5));
        Vec2 at = start;
        for (int f = 1; f <= frames; ++f) {
            // Computed from the start point rather than by adding steps, so rounding does not
            // build up and the last move lands the full distance away.
            at = {start.x - distance * static_cast<float>(f) / static_cast<float>(frames), start.y};
            events.PointerMove(at);
            engine.Frame(kFrame);
        }
        events.PointerUp(at);
        engine.Frame(kFrame);
    }
    // Long enough for the scroll view's own inertia, which pulls against the glide until
    // it has died down, to fade.
    void Settle() { engine.Advance(5.0, kFrame); }
};

// EXPECT_FLOAT_EQ allows only 4 units in the last place, which near 0 is practically exact. A
// glide therefore has to finish on the page position itself, not merely close to it.
void ExpectVec(Vec2 actual, Vec2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

TEST(ScrollSnapRect, PlacesPagesOneViewApartAndCentresTheContent) {
    {
        PagedScene one(1);
        ExpectVec(one.content->GetComponent<RectTransform>()->sizeDelta, {600, 0});
        ExpectVec(one.ContentAt(), {0, 0});  // page 0 shown: its position, not the centring
        ExpectVec(one.PageAt(0), {0, 0});
        ASSERT_EQ(one.snap->PagePositions().size(), 1u);
        ExpectVec(one.snap->PagePositions()[0], {0, 0});
        one.Settle();  // the start-up glide asks for page 1 and is held to the only page
        EXPECT_EQ(ScrollSnapRect::_currentPage, 0);
        ExpectVec(one.ContentAt(), {0, 0});
    }
    {
        PagedScene three(3);
        ExpectVec(three.content->GetComponent<RectTransform>()->sizeDelta, {1800, 0});
        // Pages are laid out around the content's centre: with a width of 1800 the first page's
        // centre is at -900 + 300 = -600, and the others follow 600 apart.
        for (int i = 0; i < 3; ++i) ExpectVec(three.PageAt(i), {-600.0f + 600.0f * i, 0});
        // The negated page locations: the content offsets that bring each page to the middle of
        // the view.
        const std::vector<Vec2> expected = {{600, 0}, {0, 0}, {-600, 0}};
        ASSERT_EQ(three.snap->PagePositions().size(), 3u);
        for (int i = 0; i < 3; ++i) ExpectVec(three.snap->PagePositions()[i], expected[i]);
        ExpectVec(three.ContentAt(), {600, 0});
        three.Settle();
        EXPECT_EQ(ScrollSnapRect::_currentPage, 1);
        ExpectVec(three.ContentAt(), {0, 0});
    }
    {
        PagedScene stacked(3, {.horizontal = false, .vertical = true});
        EXPECT_FALSE(stacked.snap->Horizontal());
        ExpectVec(stacked.content->GetComponent<RectTransform>()->sizeDelta, {0, 1200});
        // The same layout on the y axis, running downwards: 1200 / 2 - 200 = 400 for the first
        // page, then 0 and -400.
        for (int i = 0; i < 3; ++i) ExpectVec(stacked.PageAt(i), {0, 400.0f - 400.0f * i});
        ExpectVec(stacked.snap->PagePositions()[2], {0, 400});
    }
}

// Paging needs a single axis. With both flags set or both cleared the choice falls to horizontal.
TEST(ScrollSnapRect, ContradictoryDirectionFlagsPageHorizontally) {
    PagedScene both(2, {.horizontal = true, .vertical = true});
    EXPECT_TRUE(both.snap->Horizontal());
    PagedScene neither(2, {.horizontal = false, .vertical = false});
    EXPECT_TRUE(neither.snap->Horizontal());
}

TEST(ScrollSnapRect, WhereADragComesToRest) {
    struct Case {
        const char* name;
        float distance;
        double seconds;
        int from;
        int page;
    };
    // Page offsets are 600, 0 and -600. The slow 350 drag from page 1 ends at -350, which is 250
    // from page 2 and 350 from page 1, so page 2 wins. The quick 1000 drag from page 0 ends at 600
    // - 1000 = -400, nearest to page 2; treated as a swipe it would have reached only page 1. The
    // two 150 drags differ in duration alone.
    const std::vector<Case> cases = {
        {"fast swipe forward moves one page", 150, 0.2, 1, 2},
        {"fast swipe backward moves one page", -150, 0.2, 1, 0},
        {"the same drag slowly snaps back to the nearest", 150, 0.4, 1, 1},
        {"a slow drag past halfway snaps to the nearest", 350, 0.5, 1, 2},
        {"a quick drag longer than a page snaps to the nearest", 1000, 0.2, 0, 2},
        {"a quick drag too short to swipe snaps back", 80, 0.1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagedScene scene(3);
        scene.Settle();  // the start-up glide: page 1
        // Cases start on page 0 or 1 only. The glide back to page 0 is finished by the second
        // Settle; a drag begun before that would start between two pages.
        if (c.from == 0) scene.prev->GetComponent<Button>()->Click();
        scene.Settle();
        ASSERT_EQ(ScrollSnapRect::_currentPage, c.from);
        scene.Drag(c.distance, c.seconds);
        // The target page is decided at the release, before the glide has brought the content
        // there; the position is checked only after settling.
        EXPECT_EQ(ScrollSnapRect::_currentPage, c.page);
        scene.Settle();
        ExpectVec(scene.ContentAt(), scene.snap->PagePositions()[c.page]);
        EXPECT_FALSE(scene.snap->Gliding());
    }
}

// The engine's own drag events, from a finger on the view, reach the snap: the same
// distance swiped fast moves a page and dragged slowly comes back.
TEST(ScrollSnapRect, AFingerOnTheViewSwipesOrSnapsBack) {
    struct Case {
        const char* name;
        float distance;
        double seconds;
        int page;
    };
    // Durations and distances match cases of the direct drag test, so a difference in outcome
    // points to the event path rather than to the snapping rule.
    const std::vector<Case> cases = {
        {"fast swipe forward", 150, 0.2, 2},
        {"fast swipe backward", -150, 0.2, 0},
        {"slow drag of the same length", 150, 0.4, 1},
        {"slow drag past halfway", 350, 0.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedScene scene(3);
        scene.Settle();  // the start-up glide: page 1
        ASSERT_EQ(ScrollSnapRect::_currentPage, 1);
        scene.FingerDrag(c.distance, c.seconds);
        EXPECT_EQ(ScrollSnapRect::_currentPage, c.page);
        scene.Settle();
        ExpectVec(scene.ContentAt(), scene.snap->PagePositions()[c.page]);
    }
}

TEST(ScrollSnapRect, StackedPagesSwipeDownwardsToTheNext) {
    PagedScene scene(3, {.horizontal = false, .vertical = true});
    scene.Settle();
    // Starts from page 1, and like the fast horizontal swipe moves one page, though 150 is less
    // than half of the 400 page height.
    scene.Drag(150, 0.2, /*horizontal=*/false);
    EXPECT_EQ(ScrollSnapRect::_currentPage, 2);
}

TEST(ScrollSnapRect, ATouchStopsTheGlide) {
    PagedScene scene(3);
    scene.next->GetComponent<Button>()->Click();
    ASSERT_TRUE(scene.snap->Gliding());
    // No frame runs between the click and the touch, so the glide is still pending and only the
    // start of the drag can have ended it.
    scene.rect->BeginDrag({});
    EXPECT_FALSE(scene.snap->Gliding());
}

TEST(ScrollSnapRect, HalfwayBetweenTwoPagesGoesToTheLowerIndex) {
    PagedScene scene(3);
    // An offset of 300 is 300 away from both page 0 (600) and page 1 (0), so this pins the tie
    // rule. The content is placed by hand and no frame runs, so no glide can move it before the
    // check.
    scene.content->GetComponent<RectTransform>()->SetAnchoredPosition({300, 0});
    EXPECT_EQ(scene.snap->GetNearestPage(), 0);
    scene.content->GetComponent<RectTransform>()->SetAnchoredPosition({-300, 0});
    EXPECT_EQ(scene.snap->GetNearestPage(), 1);
}

TEST(ScrollSnapRect, TheGlideStepIsCappedAtTheWholeWay) {
    PagedScene scene(3);
    scene.Settle();  // page 1, (0, 0)
    scene.next->GetComponent<Button>()->Click();
    // Without the cap, a step of 2 would carry the content from 0 past -600 to -1200. Capped, it
    // arrives and the glide ends within the same frame.
    scene.engine.Frame(0.2);  // 10 x 0.2 = 2, held to 1
    ExpectVec(scene.ContentAt(), {-600, 0});
    EXPECT_FALSE(scene.snap->Gliding());

    scene.prev->GetComponent<Button>()->Click();
    // 10 x 0.05 = 0.5 of the remaining way from -600 to 0, which leaves the content at -300 with
    // the glide still running.
    scene.engine.Frame(0.05);  // half the way
    ExpectVec(scene.ContentAt(), {-300, 0});
    EXPECT_TRUE(scene.snap->Gliding());
}

TEST(ScrollSnapRect, ButtonsStepOnePageAndStopAtTheEnds) {
    PagedScene scene(3);
    Button& next = *scene.next->GetComponent<Button>();
    Button& prev = *scene.prev->GetComponent<Button>();
    scene.Settle();  // the start-up glide: page 1
    prev.Click();
    prev.Click();  // on the first page: glides back to it
    EXPECT_EQ(ScrollSnapRect::_currentPage, 0);
    scene.Settle();
    ExpectVec(scene.ContentAt(), {600, 0});
    // The clicks follow each other without frames in between: each steps from the requested page,
    // not from where the content is. The third is held at page 2.
    for (int expected : {1, 2, 2}) {
        next.Click();
        EXPECT_EQ(ScrollSnapRect::_currentPage, expected);  // changes at the request
    }
    scene.Settle();
    ExpectVec(scene.ContentAt(), {-600, 0});
    prev.Click();
    EXPECT_EQ(ScrollSnapRect::_currentPage, 1);
}

TEST(ScrollSnapRect, IconsMarkTheNearestPage) {
    PagedScene scene(3, {.withIcons = true});
    ASSERT_TRUE(scene.snap->ShowsPageSelection());
    auto sprite = [&](int i) {
        return scene.icons->Child(i)->GetComponent<Image>()->sprite.resourcePath;
    };
    // Page 0 is marked before any frame has run; the start-up glide then moves the mark to page 1.
    EXPECT_EQ(sprite(0), "ui/dot_on");
    scene.Settle();
    EXPECT_EQ(sprite(0), "ui/dot");
    EXPECT_EQ(sprite(1), "ui/dot_on");
    EXPECT_EQ(sprite(2), "");
}

TEST(ScrollSnapRect, IconsThatDoNotMatchThePagesAreSwitchedOff) {
    // Four icons for three pages: the mismatch turns the page marks off although the sprites and
    // the icon row were supplied.
    PagedScene scene(3, {.withIcons = true, .icons = 4});
    EXPECT_FALSE(scene.snap->ShowsPageSelection());
    scene.Settle();
    scene.next->GetComponent<Button>()->Click();
    scene.Settle();
    EXPECT_EQ(ScrollSnapRect::_currentPage, 2);  // paging works without them
}

TEST(ScrollSnapRect, ThePageButtonsShowOnlyWhenThereIsAnotherPageToStepTo) {
    // The first element spells out std::pair so that the list's type can be deduced; the bare
    // braces after it rely on that.
    for (const auto& [pages, shown] : {std::pair{0, false}, {1, false}, {2, true}, {3, true}}) {
        SCOPED_TRACE(std::to_string(pages) + " pages");
        PagedScene scene(pages);
        EXPECT_EQ(scene.next->ActiveSelf(), shown);
        EXPECT_EQ(scene.prev->ActiveSelf(), shown);
    }
}

TEST(ScrollSnapRect, AViewWithoutPagesIgnoresTheStartUpGlideAndTheButtons) {
    PagedScene scene(0);
    // Click is called on the component itself, so it gets through even though the button is hidden
    // when there are no pages. The request has to leave the index at 0 and start no glide.
    scene.next->GetComponent<Button>()->Click();
    scene.Settle();
    EXPECT_EQ(ScrollSnapRect::_currentPage, 0);
    EXPECT_FALSE(scene.snap->Gliding());
}

}  // namespace
