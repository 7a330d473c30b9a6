#include "ui/Component.h"

#include "ui/WindowHost.h"

#include <strings.h>

namespace ui {

namespace {

// The one clip the toolkit can play: the activity picture of the system's shell library.
constexpr int kActivityClip = 150;
constexpr const char* kActivityModule = "shell32.dll";

bool isActivityClip(int clip, const std::string& moduleFileName) {
    const std::size_t slash = moduleFileName.find_last_of("\\/");
    const std::string base =
        slash == std::string::npos ? moduleFileName : moduleFileName.substr(slash + 1);
    return clip == kActivityClip && strcasecmp(base.c_str(), kActivityModule) == 0;
}

}  // namespace

Button::Button(Frame* frame, int id, std::string text) : Component(frame, id) {
    window.store(createWindow(static_cast<int>(WindowKind::Button), 0, text));
    setFont(nullptr);
}

void Button::setDefault() {
    withWindow([&](NativeWindow& target) {
        frame->defaultButton = this;
        target.host.setDefaultButton(&target);
    });
}

TextField::TextField(Frame* frame, int id, int style) : Component(frame, id) {
    window.store(createWindow(static_cast<int>(WindowKind::Edit), style, ""));
    setFont(nullptr);
}

void TextField::requestFocus() {
    withWindow([](NativeWindow& target) { target.host.focus(&target); });
}

void TextField::setMaxLength(int n) {
    withWindow([&](NativeWindow& target) {
        // The desktop's edit fields read a limit of 0 as their largest one.
        target.maxLength = n > 0 ? static_cast<std::size_t>(n) : 32767;
    });
}

Label::Label(Frame* frame, int id, int style, std::string text) : Component(frame, id) {
    window.store(createWindow(static_cast<int>(WindowKind::Static), style, text));
    setFont(nullptr);
}

Box::Box(Frame* frame, int id) : Component(frame, id) {
    window.store(createWindow(static_cast<int>(WindowKind::Etched), 0, ""));
}

Animation::Animation(Frame* frame, int id, int clip, std::string moduleFileName)
    : Component(frame, id) {
    window.store(createWindow(static_cast<int>(WindowKind::Animate), 0, ""));
    withWindow(
        [&](NativeWindow& target) { target.hasClip = isActivityClip(clip, moduleFileName); });
}

void Animation::play(int repeat) {
    withWindow([&](NativeWindow& target) {
        if (!target.hasClip || repeat == 0) {
            return;
        }
        target.playing = true;
        target.picture = 0;
        target.repeatsLeft = repeat;
        target.nextPicture = std::chrono::steady_clock::now();
        target.host.invalidate(target);
    });
}

void Animation::stop() {
    withWindow([](NativeWindow& target) { target.playing = false; });
}

StatusBar::StatusBar(Frame* frame, int id, std::string text) : Component(frame, id) {
    window.store(createWindow(static_cast<int>(WindowKind::StatusPanel), 0, text));
}

void StatusBar::setBounds(int, int, int, int) {}

}  // namespace ui
