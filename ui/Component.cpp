#include "ui/Component.h"

#include "ui/WindowHost.h"

#include <algorithm>

namespace ui {

namespace {

// What getText reads through: a buffer of this many bytes, the last one for the NUL.
constexpr std::size_t kTextBuffer = 500;

}  // namespace

Component::Component(Frame* frame, int id)
    : frame(frame), id(id), parentWindow(frame->handle()), window(nullptr), module(frame->module) {}

Component::Component(HINSTANCE module, int id)
    : frame(nullptr), id(id), parentWindow(nullptr), window(nullptr), module(module) {}

Frame* Component::hostFrame() {
    return frame != nullptr ? frame : static_cast<Frame*>(this);
}

WindowHandle Component::createWindow(int kind, int style, const std::string& text) {
    WindowHost* host = frame->host.get();
    if (host == nullptr || frame->handle() == nullptr) {
        return nullptr;
    }
    WindowHandle created = nullptr;
    host->call(
        [&] { created = host->createControl(static_cast<WindowKind>(kind), id, style, text); });
    return created;
}

void Component::withWindow(const std::function<void(NativeWindow&)>& operation) {
    Frame* owner = hostFrame();
    WindowHost* host = owner->host.get();
    if (host == nullptr || window.load() == nullptr) {
        return;
    }
    host->call([&] {
        NativeWindow* target = window.load();
        if (target == nullptr || target->destroyed) {
            return;
        }
        if (target->kind == WindowKind::Frame && target->owner.load() == owner) {
            owner->attach();
        }
        operation(*target);
    });
}

void Component::setBounds(int x, int y, int width, int height) {
    withWindow([&](NativeWindow& target) {
        target.x = x;
        target.y = y;
        target.width = width;
        target.height = height;
        target.host.place(target);
    });
}

void Component::repaint() {
    withWindow([](NativeWindow& target) { target.host.invalidate(target); });
}

void Component::setVisible(bool visible) {
    withWindow([&](NativeWindow& target) { target.host.show(target, visible); });
}

void Component::setEnabled(bool enabled) {
    withWindow([&](NativeWindow& target) {
        target.enabled = enabled;
        target.pressed = false;
        target.host.invalidate(target);
    });
}

void Component::setText(std::string text) {
    withWindow([&](NativeWindow& target) {
        target.text = text;
        target.caret = std::min(target.caret, target.text.size());
        target.host.showText(target);
    });
}

std::string Component::getText() {
    std::string text;
    withWindow([&](NativeWindow& target) { text = target.text.substr(0, kTextBuffer - 1); });
    return text;
}

void Component::setFont(Font font) {
    withWindow(
        [&](NativeWindow& target) { target.setFont(font != nullptr ? font : defaultGuiFont()); });
}

void Component::requestFocus() {
    Frame* owner = hostFrame();
    withWindow([&](NativeWindow&) {
        if (NativeWindow* frameWindow = owner->handle(); frameWindow && !frameWindow->destroyed) {
            frameWindow->host.activate(*frameWindow);
        }
    });
}

int Component::textWidth() {
    int width = 0;
    withWindow([&](NativeWindow& target) {
        if (!target.text.empty()) {
            width =
                textPixelWidth(systemFont(), target.text) - static_cast<int>(target.text.size());
        }
    });
    return width;
}

}  // namespace ui
