/*
 * Runs a top-level window on a thread of its own. The constructor starts the thread and waits
 * until run() reports that the window exists or could not be made; run() then serves the host's
 * events until window_ becomes null. closeWindow() clears that handle from outside and joins the
 * thread. Work on the window passes through withWindow, and callers such as clientRect() rely on
 * it having finished when it returns, since they read results captured by reference.
 */
#include "ui/Frame.h"

#include "core/String.h"
#include "ui/Host.h"
#include "ui/Image.h"
#include "ui/Text.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace ui {

namespace {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return compareIgnoringCase(a, b) < 0;
    }
};

// The window classes this process has made. Like the desktop's classes they are never removed:
// a second frame of the same class name finds its class taken and gets no window.
bool registerClass(const std::string& name) {
    static std::mutex lock;
    // Allocated once and not freed, so the set stays usable by threads still running while the
    // process's static objects are destroyed.
    static std::set<std::string, CaseInsensitiveLess>* classes =
        new std::set<std::string, CaseInsensitiveLess>;
    std::lock_guard<std::mutex> guard(lock);
    return classes->insert(name).second;
}

// How often the constructor looks whether the window thread has made the window.
constexpr int kCreatedPollMs = 100;

}  // namespace

Frame::Frame(HINSTANCE module, int number, std::string title, std::string classPrefix)
    : Component(module, number),
      images_(new core::Vector),
      attached_(false),
      created_(false),
      thread_(nullptr),
      title_(std::move(title)),
      classPrefix_(std::move(classPrefix)),
      escapeCommand_(0) {
    // Started in the body, when the members that run() uses have been initialised.
    thread_ = new core::Thread(this);
    thread_->start();
    while (!created_.load()) {
        core::Thread::sleep(kCreatedPollMs);
    }
}

Frame::~Frame() {
    // The window thread uses host_ and images_, so it has to end before either is taken apart.
    closeWindow();
    // Images that the list drops now must not look for it again in their destructors.
    core::Vector* list = images_;
    images_ = nullptr;
    core::releaseAndDelete(list);
    host_.reset();
}

// Clearing thread_ first makes a second call return at once, as when the destructor follows an
// explicit close. It must be called from another thread than the window's, because it waits for
// run() to return.
void Frame::closeWindow() {
    core::Thread* windowThread = thread_;
    thread_ = nullptr;
    if (windowThread == nullptr) {
        return;
    }
    if (WindowState* frameWindow = window_.load()) {
        // Without an owner, a later destroyWindow operation on this window no longer calls
        // onDestroy.
        frameWindow->owner.store(nullptr);
        host_->call([&] {
            if (!frameWindow->destroyed) {
                host_->minimise(*frameWindow);
            }
        });
        // Cleared only after the call above, since this ends the loop in run() that serves the
        // window.
        window_.store(nullptr);
        // The loop may be waiting for an event that never comes: wake it to see the cleared
        // handle.
        host_->wake();
    }
    core::Thread::join(windowThread);
    core::releaseAndDelete(windowThread);
}

void Frame::run() {
    host_ = makeHost();
    core::String className(classPrefix_.c_str());
    className.append(".Frame");
    className.append(static_cast<std::int32_t>(id_));
    if (host_->connected() && registerClass(className.c_str())) {
        window_.store(host_->createFrameWindow(*this, className.c_str(), title_));
    }
    // Set on failure too, or the constructor would wait for ever. It comes after window_ is
    // stored, so the constructor returns with the handle in place. Without a window the loop below
    // is skipped and the host closes at once.
    created_.store(true);
    while (window_.load() != nullptr) {
        host_->runOnce();
    }
    host_->close();
}

// Runs onCreate once. The flag is set first so that a nested call from within onCreate does not
// start it again. The constructor could not do this itself, because a virtual call there does not
// reach a derived class's override.
void Frame::attach() {
    if (!attached_) {
        attached_ = true;
        onCreate();
    }
}

// Images are drawn in list order, later ones over earlier ones, and onPaint draws on top of them
// all. Null entries are skipped, and an image is released once drawn.
void Frame::handlePaint(Canvas& canvas, const PaintInfo& paint, const Rect& client) {
    for (std::int32_t i = 0; i < images_->size(); ++i) {
        if (auto* image = static_cast<Image*>(images_->elementAt(i))) {
            image->draw(canvas, paint, client);
            image->release();
        }
    }
    onPaint(canvas, paint, client);
}

void Frame::requestFocus() {
    toFront();
}

void Frame::toFront() {
    withWindow([](Host& host, WindowState& target) { host.activate(target); });
}

void Frame::center() {
    withWindow([](Host& host, WindowState& target) {
        const FrameDecorations decorations = frameDecorations();
        const int width = target.width + decorations.addedWidth();
        const int height = target.height + decorations.addedHeight();
        const Size screen = host.screenSize();
        target.x = screen.width / 2 - width / 2;
        target.y = screen.height / 2 - height / 2;
        target.width = width;
        target.height = height;
        host.place(target);
    });
}

// onDestroy comes after the host has destroyed the windows, so an override must not count on its
// controls still being there.
void Frame::destroyWindow() {
    withWindow([this](Host& host, WindowState& target) {
        host.destroyAll();
        if (target.owner.load() == this) {
            onDestroy();
        }
    });
}

Rect Frame::clientRect() {
    Rect client;
    withWindow([&](Host&, WindowState& target) {
        const FrameDecorations decorations = frameDecorations();
        // The stored size includes the decorations here; a window smaller than them gives 0 rather
        // than a negative size.
        client.right = std::max(target.width - decorations.addedWidth(), 0);
        client.bottom = std::max(target.height - decorations.addedHeight(), 0);
    });
    return client;
}

void Frame::onWindowThread(const std::function<void()>& operation) {
    withWindow([&](Host&, WindowState&) { operation(); });
}

void Frame::setFocus(Component& control) {
    // Goes through the control's withWindow, not the frame's, so that target is the control's
    // window.
    control.withWindow([](Host& host, WindowState& target) { host.focus(&target); });
}

TextMetrics Frame::textMetrics(Font font) {
    return host_ != nullptr ? host_->textMetrics(*font) : TextMetrics{0, 0, 0};
}

// Both pointers must be valid, since they are written even without a host, when they get 0. The
// font is dereferenced and must not be null.
void Frame::wrappedTextSize(Font font, const std::string& text, int wrapWidth, int* width,
                            int* height) {
    const Size size = host_ != nullptr ? host_->textSize(*font, text, wrapWidth) : Size{};
    *width = size.width;
    *height = size.height;
}

void Frame::onCreate() {}

void Frame::onDestroy() {}

void Frame::onPaint(Canvas&, const PaintInfo&, const Rect&) {}

bool Frame::onCommand(int, int) {
    return false;
}

}  // namespace ui
