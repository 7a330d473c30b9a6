/*
 * Carries component operations to the frame's thread as closures and waits for them. Most go
 * through withWindow, which finds the host, checks the window before and again after the change of
 * thread, and hands the closure both. Setters such as setBounds store the new values in the
 * WindowState first and then tell the host. Getters write into a local variable of the waiting
 * caller, which keeps its empty or zero start value when nothing runs.
 */
#include "ui/Component.h"

#include "ui/Frame.h"
#include "ui/Host.h"

#include <algorithm>

namespace ui {

namespace {

// What getText reads through: a buffer of this many bytes, the last one for the NUL.
constexpr std::size_t kTextBuffer = 500;

}  // namespace

Component::Component(Frame* frame, int id)
    : frame_(frame), id_(id), window_(nullptr), module_(frame->module_) {}

Component::Component(HINSTANCE module, int id)
    : frame_(nullptr), id_(id), window_(nullptr), module_(module) {}

// frame_ is null just for a component built with the module constructor, which is meant for a
// Frame; the cast is valid on that condition alone.
Frame* Component::hostFrame() {
    return frame_ != nullptr ? frame_ : static_cast<Frame*>(this);
}

WindowHandle Component::createWindow(WindowKind kind, int style, const std::string& text) {
    Host* host = frame_->host_.get();
    if (host == nullptr || frame_->handle() == nullptr) {
        return nullptr;
    }
    WindowHandle created = nullptr;
    host->call([&] { created = host->createControl(kind, id_, style, text); });
    return created;
}

void Component::withWindow(const std::function<void(Host&, WindowState&)>& operation) {
    Frame* owner = hostFrame();
    Host* host = owner->host_.get();
    if (host == nullptr || window_.load() == nullptr) {
        return;
    }
    host->call([&] {
        // Loaded a second time because the window may have gone while the call was waiting for the
        // frame's thread.
        WindowState* target = window_.load();
        if (target == nullptr || target->destroyed) {
            return;
        }
        if (target->kind == WindowKind::Frame && target->owner.load() == owner) {
            owner->attach();
        }
        operation(*host, *target);
    });
}

void Component::setBounds(int x, int y, int width, int height) {
    withWindow([&](Host& host, WindowState& target) {
        target.x = x;
        target.y = y;
        target.width = width;
        target.height = height;
        host.place(target);
    });
}

void Component::repaint() {
    withWindow([](Host& host, WindowState& target) { host.invalidate(target); });
}

void Component::setVisible(bool visible) {
    withWindow([&](Host& host, WindowState& target) { host.show(target, visible); });
}

void Component::setEnabled(bool enabled) {
    withWindow([&](Host& host, WindowState& target) {
        target.enabled = enabled;
        // A button disabled while held down would otherwise keep its sunken look.
        target.pressed = false;
        host.invalidate(target);
    });
}

void Component::setText(std::string text) {
    withWindow([&](Host& host, WindowState& target) {
        target.content.setText(text);
        host.showText(target);
    });
}

std::string Component::getText() {
    std::string text;
    withWindow([&](Host& host, WindowState& target) {
        text = host.windowText(target).substr(0, kTextBuffer - 1);
    });
    return text;
}

void Component::setFont(Font font) {
    withWindow([&](Host& host, WindowState& target) {
        target.font = font != nullptr ? *font : *defaultGuiFont();
        host.fontChanged(target);
    });
}

void Component::requestFocus() {
    Frame* owner = hostFrame();
    withWindow([&](Host& host, WindowState&) {
        // withWindow has checked this component's own window; for a control the frame's window is
        // a different one and needs its own check.
        if (WindowState* frameWindow = owner->handle(); frameWindow && !frameWindow->destroyed) {
            host.activate(*frameWindow);
        }
    });
}

int Component::textWidth() {
    int width = 0;
    withWindow([&](Host& host, WindowState& target) {
        const std::string text = host.windowText(target);
        if (!text.empty()) {
            // A text of 5 bytes that measures 40 pixels gives 35.
            width = host.textSize(*systemFont(), text, -1).width - static_cast<int>(text.size());
        }
    });
    return width;
}

}  // namespace ui
