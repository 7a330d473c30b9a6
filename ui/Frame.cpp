#include "ui/Component.h"

#include "core/String.h"
#include "ui/Image.h"
#include "ui/WindowHost.h"

#include <strings.h>
#include <algorithm>
#include <mutex>
#include <set>

namespace ui {

namespace {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

// The window classes this process has made. Like the desktop's classes they are never removed:
// a second frame of the same class name finds its class taken and gets no window.
bool registerClass(const std::string& name) {
    static std::mutex lock;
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
      defaultButton(nullptr),
      images(new core::Vector),
      attached(false),
      created(false),
      thread(nullptr),
      title(std::move(title)),
      classPrefix(std::move(classPrefix)),
      escapeCommand(0) {
    thread = new core::Thread(this);
    thread->start();
    while (!created.load()) {
        core::Thread::sleep(kCreatedPollMs);
    }
}

Frame::~Frame() {
    closeWindow();
    // Images that the list drops now must not look for it again in their destructors.
    core::Vector* list = images;
    images = nullptr;
    core::releaseAndDelete(list);
    host.reset();
}

void Frame::closeWindow() {
    core::Thread* windowThread = thread;
    thread = nullptr;
    if (windowThread == nullptr) {
        return;
    }
    if (NativeWindow* frameWindow = window.load()) {
        frameWindow->owner.store(nullptr);
        host->call([&] {
            if (!frameWindow->destroyed) {
                host->minimise(*frameWindow);
            }
        });
        window.store(nullptr);
        // The loop may be waiting for an event that never comes: wake it to see the cleared
        // handle.
        host->wake();
    }
    core::Thread::join(windowThread);
    core::releaseAndDelete(windowThread);
}

void Frame::run() {
    host = std::make_unique<WindowHost>();
    core::String className(classPrefix.c_str());
    className.append(".Frame");
    className.append(static_cast<std::int32_t>(id));
    if (host->connected() && registerClass(className.c_str())) {
        window.store(host->createFrameWindow(*this, className.c_str(), title));
    }
    created.store(true);
    while (window.load() != nullptr) {
        host->runOnce();
    }
    host->close();
}

void Frame::attach() {
    if (!attached) {
        attached = true;
        onCreate();
    }
}

void Frame::handleCommand(unsigned long command) {
    if (command == 1) {
        if (defaultButton != nullptr) {
            onCommand(1, defaultButton->getId());
        }
        return;
    }
    if (command == 2) {
        if (escapeCommand != 0) {
            onCommand(0, escapeCommand);
        }
        return;
    }
    onCommand(static_cast<int>((command >> 16) & 0xFFFF), static_cast<int>(command & 0xFFFF));
}

void Frame::handlePaint(DeviceContext dc, const PaintInfo& paint, const Rect& client) {
    for (std::int32_t i = 0; i < images->size(); ++i) {
        if (auto* image = static_cast<Image*>(images->elementAt(i))) {
            image->draw(dc, paint, client);
            image->release();
        }
    }
    onPaint(dc, paint, client);
}

void Frame::requestFocus() {
    toFront();
}

void Frame::toFront() {
    withWindow([](NativeWindow& target) { target.host.activate(target); });
}

void Frame::center() {
    withWindow([](NativeWindow& target) {
        const int width = target.width + 2 * kFrameBorder;
        const int height = target.height + 2 * kFrameBorder + kCaptionHeight;
        int screenWidth, screenHeight;
        target.host.screenSize(&screenWidth, &screenHeight);
        target.x = screenWidth / 2 - width / 2;
        target.y = screenHeight / 2 - height / 2;
        target.width = width;
        target.height = height;
        target.host.place(target);
    });
}

void Frame::destroyWindow() {
    withWindow([this](NativeWindow& target) {
        target.host.destroyAll();
        if (target.owner.load() == this) {
            onDestroy();
        }
    });
}

Rect Frame::clientRect() {
    Rect client;
    withWindow([&](NativeWindow& target) {
        client.right = std::max(target.width - 2 * kFrameBorder, 0);
        client.bottom = std::max(target.height - 2 * kFrameBorder - kCaptionHeight, 0);
    });
    return client;
}

void Frame::onWindowThread(const std::function<void()>& operation) {
    withWindow([&](NativeWindow&) { operation(); });
}

void Frame::setFocus(Component& control) {
    control.withWindow([](NativeWindow& target) { target.host.focus(&target); });
}

void Frame::onCreate() {}

void Frame::onDestroy() {}

void Frame::onPaint(DeviceContext, const PaintInfo&, const Rect&) {}

bool Frame::onCommand(int, int) {
    return false;
}

}  // namespace ui
