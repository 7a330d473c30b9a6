#include "ui/Component.h"

#include "ui/Host.h"
#include "ui/Text.h"

namespace ui {

namespace {

// The one clip the toolkit can play: the activity picture of the system's shell library.
constexpr int kActivityClip = 150;
constexpr const char* kActivityModule = "shell32.dll";

bool isActivityClip(int clip, const std::string& moduleFileName) {
    const std::size_t slash = moduleFileName.find_last_of("\\/");
    const std::string base =
        slash == std::string::npos ? moduleFileName : moduleFileName.substr(slash + 1);
    return clip == kActivityClip && compareIgnoringCase(base, kActivityModule) == 0;
}

}  // namespace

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
    withWindow([&](Host&, WindowState& target) { target.content.setMaxLength(n); });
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
    withWindow(
        [&](Host&, WindowState& target) { target.hasClip = isActivityClip(clip, moduleFileName); });
}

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
    withWindow([](Host&, WindowState& target) { target.playing = false; });
}

StatusBar::StatusBar(Frame* frame, int id, std::string text) : Component(frame, id) {
    window_.store(createWindow(WindowKind::StatusPanel, 0, text));
}

void StatusBar::setBounds(int, int, int, int) {}

}  // namespace ui
