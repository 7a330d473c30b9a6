/*
 * Builds controls as child windows whose state the host works on. A constructor creates the window
 * and stores its handle in window_ before it sets a font or opens a clip, since those steps work
 * on the stored handle. Later calls go through withWindow, which hands over the host and the
 * window's state; they either ask the host to act or change the state and invalidate the window so
 * that it is drawn again.
 */
#include "ui/Controls.h"

#include "ui/Host.h"

namespace ui {

Button::Button(Frame* frame, int id, std::string text) : Component(frame, id) {
    window_.store(createWindow(WindowKind::Button, 0, text));
    setFont(nullptr);
}

void Button::setDefault() {
    withWindow([](Host& host, WindowState& target) { host.setDefaultButton(&target); });
}

TextField::TextField(Frame* frame, int id, int style) : Component(frame, id) {
    window_.store(createWindow(WindowKind::Edit, style, ""));
    setFont(nullptr);
}

void TextField::requestFocus() {
    withWindow([](Host& host, WindowState& target) { host.focus(&target); });
}

void TextField::setMaxLength(int n) {
    withWindow([&](Host& host, WindowState& target) {
        target.content.setMaxLength(n);
        host.invalidate(target);
    });
}

Label::Label(Frame* frame, int id, int style, std::string text) : Component(frame, id) {
    window_.store(createWindow(WindowKind::Static, style, text));
    setFont(nullptr);
}

Box::Box(Frame* frame, int id) : Component(frame, id) {
    window_.store(createWindow(WindowKind::Etched, 0, ""));
}

Animation::Animation(Frame* frame, int id, int clip, std::string moduleFileName)
    : Component(frame, id) {
    window_.store(createWindow(WindowKind::Animate, 0, ""));
    withWindow([&](Host& host, WindowState& target) {
        target.hasClip = host.openClip(target, clip, moduleFileName);
    });
}

// Restarts from picture 0 even when the clip is already playing, and setting nextPicture to now
// makes that picture due at once. Without a clip, or with a repeat of 0, nothing changes, so a
// running clip goes on.
void Animation::play(int repeat) {
    withWindow([&](Host& host, WindowState& target) {
        if (!target.hasClip || repeat == 0) {
            return;
        }
        target.playing = true;
        target.picture = 0;
        target.repeatsLeft = repeat;
        target.nextPicture = std::chrono::steady_clock::now();
        host.invalidate(target);
    });
}

void Animation::stop() {
    withWindow([](Host& host, WindowState& target) {
        target.playing = false;
        host.invalidate(target);
    });
}

StatusBar::StatusBar(Frame* frame, int id, std::string text) : Component(frame, id) {
    window_.store(createWindow(WindowKind::StatusPanel, 0, text));
}

void StatusBar::setBounds(int, int, int, int) {}

}  // namespace ui
