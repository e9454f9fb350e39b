/*
 * Places the pages side by side inside the content and moves the content so that one page fills
 * the view. loadScroll must run first: it finds the components and fills the list of content
 * positions, and while that list is empty the paging calls do nothing. Buttons and finished drags
 * choose a page index, LerpToPage turns it into a target, and Update moves the content there frame
 * by frame. During drags and glides the icons follow the page nearest to the content, while
 * _currentPage already holds the destination.
 */
#include "shop/ScrollSnapRect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Widgets.h"

namespace shop {

using engine::Vec2;

namespace {
// Left squared, as the callers only compare: a limit held against it must be squared too.
float SquaredDistance(Vec2 a, Vec2 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
}  // namespace

void ScrollSnapRect::Start() {
    // The shop builds its pages in its own start callback; by the end of this wait it has
    // called loadScroll, and the view shows the second page (or the only one).
    StartCoroutine(StartUpGlide());
}

engine::Routine ScrollSnapRect::StartUpGlide() {
    co_await engine::Wait(0.2f);
    LerpToPage(1);
}

void ScrollSnapRect::loadScroll() {
    _scrollRectComponent = GetComponent<engine::ScrollRect>();
    _scrollRectRect = GetComponent<engine::RectTransform>();
    engine::Node* content = _scrollRectComponent ? _scrollRectComponent->content.Get() : nullptr;
    _container = content ? content->GetComponent<engine::RectTransform>() : nullptr;
    if (!_scrollRectComponent || !_scrollRectRect || !_container) {
        core::Log::Warning("ScrollSnapRect on " + node().name +
                           " needs a scroll view with a content rectangle and a rectangle");
        _pageCount = 0;
        return;
    }
    _pageCount = content->ChildCount();

    const bool h = _scrollRectComponent->horizontal, v = _scrollRectComponent->vertical;
    if (h != v) {
        _horizontal = h;
    } else {
        core::Log::Warning(
            "Confusing setting of horizontal/vertical direction. Default set to horizontal.");
        _horizontal = true;
    }
    _lerp = false;
    // The order matters: SetPage reads the positions built here, and InitPageSelection settles
    // whether there are icons to mark.
    SetPagePositions();
    SetPage(startingPage);
    InitPageSelection();
    if (_showPageSelection) SetPageSelection(startingPage);

    auto* scroll = _scrollRectComponent;
    scroll->onBeginDrag = [this](const engine::DragEvent& e) { OnBeginDrag(e); };
    scroll->onDrag = [this](const engine::DragEvent& e) { OnDrag(e); };
    scroll->onEndDrag = [this](const engine::DragEvent& e) { OnEndDrag(e); };

    if (engine::Node* next = nextButton.Get())
        if (auto* button = next->GetComponent<engine::Button>())
            button->AddListener([this] { NextScreen(); });
    if (engine::Node* prev = prevButton.Get())
        if (auto* button = prev->GetComponent<engine::Button>())
            button->AddListener([this] { PreviousScreen(); });
    // With one page there is no other to step to: the buttons would only invite taps
    // that do nothing.
    for (engine::Node* step : {nextButton.Get(), prevButton.Get()})
        if (step) step->SetActive(_pageCount > 1);
}

void ScrollSnapRect::SetPagePositions() {
    // Whole units throughout, so the pages land on the same pixels at every page count.
    int width = 0, height = 0;
    if (_horizontal) {
        // The fraction is dropped before multiplying, so a view 750.6 wide gives pages of 750 and
        // three of them give 2250.
        const int w = static_cast<int>(_scrollRectRect->Width());
        width = w * _pageCount;
        // One page's size, used below to space the pages and in OnEndDrag as the upper bound of a
        // fast swipe.
        _fastSwipeThresholdMaxLimit = w;
    } else {
        const int h = static_cast<int>(_scrollRectRect->Height());
        height = h * _pageCount;
        _fastSwipeThresholdMaxLimit = h;
    }
    _container->sizeDelta = {static_cast<float>(width), static_cast<float>(height)};
    // Provisional: with at least one page, the SetPage call in loadScroll moves the content again.
    _container->SetAnchoredPosition(
        {static_cast<float>(width / 2), static_cast<float>(height / 2)});

    _pagePositions.clear();
    const int page = _fastSwipeThresholdMaxLimit;
    // Pages are placed around the content's centre. Three pages 800 wide give a width of 2400 and
    // put the children at x -800, 0 and 800. Vertically the sign is turned, so the first page is
    // on top: three pages 600 tall sit at y 600, 0 and -600.
    for (int i = 0; i < _pageCount; ++i) {
        Vec2 p;
        if (_horizontal)
            p = {static_cast<float>(i * page - width / 2 + page / 2), 0};
        else
            p = {0, static_cast<float>(-(i * page - height / 2 + page / 2))};
        engine::Node* child = _container->node().Child(i);
        if (auto* rect = child ? child->GetComponent<engine::RectTransform>() : nullptr)
            rect->SetAnchoredPosition(p);
        // To show a page the content moves the opposite way, so the child at -800 is stored as
        // 800. An entry is added even for a child without a rectangle, which keeps list index and
        // page number equal.
        _pagePositions.push_back({-p.x, -p.y});
    }
}

int ScrollSnapRect::ClampPage(int index) const {
    // With no pages the inner max keeps the upper bound at 0, as std::clamp needs bounds in order.
    // With three pages, index 3 becomes 2, so stepping past an end stays on the end page.
    return std::clamp(index, 0, std::max(_pageCount - 1, 0));
}

void ScrollSnapRect::SetPage(int index) {
    // Without pages (loadScroll not run, or an empty content) there is nowhere to go.
    if (_pagePositions.empty()) return;
    index = ClampPage(index);
    SetContentPosition(_pagePositions[index]);
    _currentPage = index;
}

// The page number changes at once, before the content arrives: two quick taps on next from page 0
// therefore lead to page 2.
void ScrollSnapRect::LerpToPage(int index) {
    if (_pagePositions.empty()) return;
    index = ClampPage(index);
    _lerpTo = _pagePositions[index];
    _lerp = true;
    _currentPage = index;
}

void ScrollSnapRect::NextScreen() {
    LerpToPage(_currentPage + 1);
}

void ScrollSnapRect::PreviousScreen() {
    LerpToPage(_currentPage - 1);
}

void ScrollSnapRect::Update() {
    if (!_lerp || !_container) return;
    // The share of the remaining way covered in this frame. At rate 10 a frame of 0.02 s covers a
    // fifth, so 800 units left become 640, then 512. The cap at 1 makes a long frame land on the
    // target instead of passing it.
    const float t = std::min(decelerationRate * engine::DeltaTime(), 1.0f);
    const Vec2 from = ContentPosition();
    Vec2 now{from.x + (_lerpTo.x - from.x) * t, from.y + (_lerpTo.y - from.y) * t};
    SetContentPosition(now);
    // Covering a share of the rest each time only creeps closer, so within half a unit (0.25
    // squared) the content is set exactly on the page and the glide ends.
    if (SquaredDistance(now, _lerpTo) < 0.25f) {
        SetContentPosition(_lerpTo);
        _lerp = false;
        if (_scrollRectComponent) _scrollRectComponent->StopMovement();
    }
    if (_showPageSelection) SetPageSelection(GetNearestPage());
}

// With no positions this returns _currentPage. With positions 800, 0 and -800, content at 390 is
// 410 from page 0 and 390 from page 1, so page 1 wins.
int ScrollSnapRect::GetNearestPage() const {
    const Vec2 at = ContentPosition();
    float best = std::numeric_limits<float>::max();
    int nearest = _currentPage;
    for (int i = 0; i < static_cast<int>(_pagePositions.size()); ++i) {
        const float d = SquaredDistance(at, _pagePositions[i]);
        // Strictly nearer: a position halfway between two pages keeps the lower one.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

void ScrollSnapRect::OnBeginDrag(const engine::DragEvent&) {
    _dragging = false;
    _lerp = false;  // a touch stops the glide
}

void ScrollSnapRect::OnDrag(const engine::DragEvent&) {
    // The first drag event records the start, so the time and distance of a swipe count from here
    // and not from OnBeginDrag, which only clears the flag.
    if (!_dragging) {
        _dragging = true;
        _timeStamp = static_cast<float>(engine::World().Time());
        _startPosition = ContentPosition();
    } else if (_showPageSelection) {
        SetPageSelection(GetNearestPage());
    }
}

void ScrollSnapRect::OnEndDrag(const engine::DragEvent&) {
    // Going on a page lowers the content's x but raises its y, hence the turned sign for vertical
    // views.
    const Vec2 at = ContentPosition();
    // Positive: the content moved towards the next page.
    const float difference = _horizontal ? _startPosition.x - at.x : -(_startPosition.y - at.y);
    const float elapsed = static_cast<float>(engine::World().Time()) - _timeStamp;
    const float distance = std::abs(difference);
    // A fast swipe must pass all three tests. With the default limits and pages 800 wide, moving
    // from 800 to 650 in 0.2 s is a step of 150 and goes to the next page; a drag of a whole page
    // or more is settled by the nearest page instead.
    if (elapsed < fastSwipeThresholdTime &&
        distance > static_cast<float>(fastSwipeThresholdDistance) &&
        distance < static_cast<float>(_fastSwipeThresholdMaxLimit)) {
        // The step counts from _currentPage, so a swipe that interrupts a glide goes on from that
        // glide's destination.
        if (difference > 0)
            NextScreen();
        else
            PreviousScreen();
    } else {
        LerpToPage(GetNearestPage());
    }
    _dragging = false;
}

void ScrollSnapRect::InitPageSelection() {
    _showPageSelection = !unselectedPage.Empty() && !selectedPage.Empty();
    if (!_showPageSelection) return;
    engine::Node* icons = pageSelectionIcons.Get();
    // Icons and pages are paired by index, so the counts must match.
    if (!icons || icons->ChildCount() != _pageCount) {
        core::Log::Warning(
            "Different count of pages and selection icons - will not show page selection");
        _showPageSelection = false;
        return;
    }
    _previousPageSelectionIndex = -1;
    _pageSelectionImages.clear();
    for (int i = 0; i < icons->ChildCount(); ++i) {
        auto* image = icons->Child(i)->GetComponent<engine::Image>();
        if (!image)
            core::Log::Warning("Page selection icon at position " + std::to_string(i) +
                               " is missing Image component");
        // A null is kept for a missing image, so later icons stay in line with their pages.
        _pageSelectionImages.push_back(image);
    }
}

void ScrollSnapRect::SetPageSelection(int index) {
    // Called on every frame of a glide, so an unchanged page returns early.
    if (_previousPageSelectionIndex == index) return;
    // An icon without an image, or an index off the row, is left alone rather than read.
    auto imageAt = [this](int i) -> engine::Image* {
        return i >= 0 && i < static_cast<int>(_pageSelectionImages.size()) ? _pageSelectionImages[i]
                                                                           : nullptr;
    };
    if (engine::Image* previous = imageAt(_previousPageSelectionIndex))
        previous->sprite = unselectedPage;
    if (engine::Image* current = imageAt(index)) current->sprite = selectedPage;
    _previousPageSelectionIndex = index;
}

Vec2 ScrollSnapRect::ContentPosition() const {
    return _container ? _container->AnchoredPosition() : Vec2{};
}

void ScrollSnapRect::SetContentPosition(Vec2 position) {
    if (_container) _container->SetAnchoredPosition(position);
}

}  // namespace shop
