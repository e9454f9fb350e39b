#pragma once
// Turns a scroll view into a paged view: the children of its content are pages one view
// wide (or tall). A drag ends gliding to the nearest page, or one page on for a fast
// swipe; optional buttons step a page and optional icons mark the page shown.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Core.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Widgets.h"

namespace engine {
class Image;
class RectTransform;
class ScrollRect;
}  // namespace engine

namespace shop {

class ScrollSnapRect final : public engine::ComponentOf<ScrollSnapRect> {
  public:
    int startingPage = 0;
    float fastSwipeThresholdTime = 0.3f;   // seconds
    int fastSwipeThresholdDistance = 100;  // layout units
    float decelerationRate = 10;
    engine::Ref<engine::Node> prevButton;
    engine::Ref<engine::Node> nextButton;
    engine::Sprite unselectedPage;
    engine::Sprite selectedPage;
    engine::Ref<engine::Node> pageSelectionIcons;

    // The page shown or being glided to; the upgrade shop reads it every frame, so it is
    // shared by all instances.
    static inline int _currentPage = 0;

    // Measures and places the pages built under the content, jumps to `startingPage`
    // and wires the buttons and drag events. Runs once, after the pages exist.
    void loadScroll();
    void NextScreen();
    void PreviousScreen();

    void OnBeginDrag(const engine::DragEvent& event);
    void OnDrag(const engine::DragEvent& event);
    void OnEndDrag(const engine::DragEvent& event);

    // Read by tests and the shop.
    int PageCount() const { return _pageCount; }
    bool Horizontal() const { return _horizontal; }
    bool Gliding() const { return _lerp; }
    bool ShowsPageSelection() const { return _showPageSelection; }
    const std::vector<engine::Vec2>& PagePositions() const { return _pagePositions; }
    int GetNearestPage() const;

    void RemapReferences(const engine::Remapper& remap) override {
        remap(prevButton);
        remap(nextButton);
        remap(pageSelectionIcons);
    }

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Routine StartUpGlide();
    void SetPage(int index);
    void LerpToPage(int index);
    void SetPagePositions();
    void InitPageSelection();
    void SetPageSelection(int index);
    int ClampPage(int index) const;
    engine::Vec2 ContentPosition() const;
    void SetContentPosition(engine::Vec2 position);

    int _fastSwipeThresholdMaxLimit = 0;
    engine::ScrollRect* _scrollRectComponent = nullptr;
    engine::RectTransform* _scrollRectRect = nullptr;
    engine::RectTransform* _container = nullptr;
    bool _horizontal = true;
    int _pageCount = 0;
    bool _lerp = false;
    engine::Vec2 _lerpTo;
    std::vector<engine::Vec2> _pagePositions;
    bool _dragging = false;
    float _timeStamp = 0;
    engine::Vec2 _startPosition;
    bool _showPageSelection = false;
    int _previousPageSelectionIndex = -1;
    std::vector<engine::Image*> _pageSelectionImages;
};

}  // namespace shop
