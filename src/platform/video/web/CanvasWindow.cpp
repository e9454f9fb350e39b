#include "platform/video/web/CanvasWindow.h"

#include <emscripten/html5.h>

#include <algorithm>

// CanvasLibrary.js
extern "C" {
int orderup_canvas_attach(const char* selector);
void orderup_canvas_detach();
int orderup_canvas_fit(void* out);
void orderup_canvas_insets(float* out);
void orderup_canvas_client_to_pixels(float clientX, float clientY, float* out);
int orderup_canvas_take_repaint();
}

namespace video {
namespace {

CanvasWindow* ToWindow(void* data) {
    return static_cast<CanvasWindow*>(data);
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    CanvasWindow& r = *ToWindow(data);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const float x = static_cast<float>(e->clientX), y = static_cast<float>(e->clientY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            r.SetMouseDown(true);
            r.OnPointer(InputKind::Press, x, y);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (!r.MouseDown()) return EM_FALSE;
            r.OnPointer(InputKind::Move, x, y);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (!r.MouseDown()) return EM_FALSE;
            r.SetMouseDown(false);
            r.OnPointer(InputKind::Release, x, y);
            return EM_TRUE;
        default:
            return EM_FALSE;
    }
}

EM_BOOL OnTouchEvent(int type, const EmscriptenTouchEvent* e, void* data) {
    CanvasWindow& r = *ToWindow(data);
    InputKind kind = InputKind::Move;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) kind = InputKind::Press;
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) kind = InputKind::Release;
    // The browser or the system took the touch over: no click where the finger was.
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) kind = InputKind::Cancel;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        r.OnTouch(kind, t.identifier, static_cast<float>(t.clientX), static_cast<float>(t.clientY));
    }
    // Handled: the browser then sends no mouse events made up from the touch, which would
    // press twice, and does not scroll or zoom the page under the game. A cancel cannot be
    // prevented, and the browser says so on the console when one is asked to be.
    return type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? EM_FALSE : EM_TRUE;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* data) {
    // The browser's own shortcuts stay the browser's; a key held down presses once.
    if (e->ctrlKey || e->metaKey || e->altKey || e->repeat) return EM_FALSE;
    const std::optional<InputEvent> key = CanvasWindow::KeyEvent(e->key);
    if (!key) return EM_FALSE;
    ToWindow(data)->OnKey(*key);
    // Handled: Space does not scroll the page as well.
    return EM_TRUE;
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    ToWindow(data)->OnVisibility(e->hidden);
    return EM_FALSE;
}

// Hands the page's pointer, touch, visibility and key events to `self`, or with null
// stops handing them on.
void Listen(const char* canvas, void* self) {
    const bool on = self != nullptr;
    emscripten_set_mousedown_callback(canvas, self, EM_FALSE, on ? OnMouse : nullptr);
    // Moves and the release outside the canvas still belong to a press on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE,
                                      on ? OnMouse : nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE,
                                    on ? OnMouse : nullptr);
    emscripten_set_touchstart_callback(canvas, self, EM_FALSE, on ? OnTouchEvent : nullptr);
    emscripten_set_touchmove_callback(canvas, self, EM_FALSE, on ? OnTouchEvent : nullptr);
    emscripten_set_touchend_callback(canvas, self, EM_FALSE, on ? OnTouchEvent : nullptr);
    emscripten_set_touchcancel_callback(canvas, self, EM_FALSE, on ? OnTouchEvent : nullptr);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, on ? OnVisibilityChange : nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE,
                                    on ? OnKeyDown : nullptr);
}

}  // namespace

std::unique_ptr<CanvasWindow> CanvasWindow::Open(const CanvasOptions& options, std::string& error) {
    if (!orderup_canvas_attach(options.selector.c_str())) {
        error = "the page has no canvas \"" + options.selector + "\" with a 2D context to draw on";
        return nullptr;
    }
    std::unique_ptr<CanvasWindow> window(new CanvasWindow(options));
    window->Fit();
    Listen(window->options_.selector.c_str(), window.get());
    EmscriptenVisibilityChangeEvent status{};
    if (emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS)
        window->hidden_ = status.hidden;
    return window;
}

CanvasWindow::CanvasWindow(const CanvasOptions& options)
    : options_(options), canvasW_(options.canvasWidth), canvasH_(options.canvasHeight) {}

CanvasWindow::~CanvasWindow() {
    Listen(options_.selector.c_str(), nullptr);
    orderup_canvas_detach();
}

bool CanvasWindow::Fit() {
    struct {
        int width, height;
        float ratio;
    } size{};
    const bool changed = orderup_canvas_fit(&size) != 0;
    pixelRatio_ = size.ratio > 0 ? size.ratio : 1;
    if (changed || size.width != mapping_.WindowWidth() || size.height != mapping_.WindowHeight()) {
        mapping_ = CanvasMapping(canvasW_, canvasH_, size.width, size.height);
        UpdateSafeArea();
        return true;
    }
    return false;
}

void CanvasWindow::UpdateSafeArea() {
    float insets[4] = {0, 0, 0, 0};  // top, right, bottom, left
    orderup_canvas_insets(insets);
    const float w = static_cast<float>(mapping_.WindowWidth());
    const float h = static_cast<float>(mapping_.WindowHeight());
    const float left = std::clamp(insets[3], 0.0f, w),
                right = std::clamp(insets[1], 0.0f, w - left);
    const float bottom = std::clamp(insets[2], 0.0f, h),
                top = std::clamp(insets[0], 0.0f, h - bottom);
    safeArea_ = {left, bottom, w - left - right, h - top - bottom};
}

void CanvasWindow::SetCanvasSize(float width, float height) {
    if (width <= 0 || height <= 0 || (width == canvasW_ && height == canvasH_)) return;
    canvasW_ = width;
    canvasH_ = height;
    mapping_ = CanvasMapping(canvasW_, canvasH_, mapping_.WindowWidth(), mapping_.WindowHeight());
}

void CanvasWindow::OnPointer(InputKind kind, float clientX, float clientY) {
    float px[2] = {0, 0};
    orderup_canvas_client_to_pixels(clientX, clientY, px);
    const PointF c = mapping_.ToCanvas(px[0], px[1]);
    pending_.push_back({kind, c.x, c.y});
}

bool CanvasWindow::OnTouch(InputKind kind, long finger, float clientX, float clientY) {
    if (kind == InputKind::Press) {
        if (finger_) return false;
        finger_ = finger;
    } else if (!finger_ || *finger_ != finger) {
        return false;
    } else if (kind == InputKind::Release || kind == InputKind::Cancel) {
        finger_.reset();
    }
    OnPointer(kind, clientX, clientY);
    return true;
}

std::optional<InputEvent> CanvasWindow::KeyEvent(const std::string& key) {
    InputEvent e{InputKind::Key};
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') {
        e.key = Key::Digit;
        e.digit = key[0] - '0';
    } else if (key == "Enter") {
        e.key = Key::Enter;
    } else if (key == " ") {
        e.key = Key::Space;
    } else if (key == "Escape") {
        e.key = Key::Escape;
    } else {
        return std::nullopt;
    }
    return e;
}

void CanvasWindow::OnKey(const InputEvent& key) {
    pending_.push_back(key);
}

void CanvasWindow::OnVisibility(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    pending_.push_back({hidden ? InputKind::Hidden : InputKind::Shown});
    if (visibilityListener_) visibilityListener_(hidden);
}

void CanvasWindow::PollEvents(std::vector<InputEvent>& out) {
    // The page's layout may change the canvas's size at any time (a turned phone, a
    // zoom, a resized window): it is looked at once a frame.
    if (Fit()) out.push_back({InputKind::Resized});
    if (orderup_canvas_take_repaint()) out.push_back({InputKind::Exposed});
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

}  // namespace video
